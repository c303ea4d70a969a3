// Fuzzes value formatting on arbitrary 48-byte records: every cell of a one-row result in both
// modes, whatever the record holds.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "present/value_format.h"

// Input: 48 record bytes, then 8 bytes of separation and one byte for the search mode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kRecordBytes) return 0;
    alignas(8) static unsigned char record[kRecordBytes];
    std::memcpy(record, data, kRecordBytes);
    double separation = 0;
    if (size >= kRecordBytes + 8) std::memcpy(&separation, data + kRecordBytes, 8);
    const SearchMode searchMode =
        size > kRecordBytes + 8 && (data[kRecordBytes + 8] & 1) ? SearchMode::Identifier : SearchMode::SkyRegion;
    MatchList matches;
    matches.entries.assign(1, Match{0, separation});
    const ResultRows rows{reinterpret_cast<const StarRecord*>(record), &matches, searchMode};

    const std::wstring tyc = formatTyc(readRecord(rows.records));
    FUZZ_CHECK(tyc == L"\u2014" || tyc.rfind(L"TYC ", 0) == 0);
    for (uint32_t kind = 0; kind <= 9; ++kind) {
        for (FormatMode mode : {FormatMode::Display, FormatMode::Export}) {
            const std::wstring text = formatCell(rows, 0, kind, mode);
            FUZZ_CHECK(text.size() < 400);
            if (kind == 9) FUZZ_CHECK(text.empty());
        }
    }
    FUZZ_CHECK(formatCell(rows, 1, 0, FormatMode::Display).empty());
    return 0;
}
