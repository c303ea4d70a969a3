// Fuzzes the converter's parser of one line of the public Tycho-2 catalogue.
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/tycho2_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    StarRecord record{};
    std::string error;
    if (!parseTycho2Record(line, record, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(record.raE8 >= 0 && record.raE8 < 36'000'000'000);
    FUZZ_CHECK(record.decE8 >= -9'000'000'000 && record.decE8 <= 9'000'000'000);
    FUZZ_CHECK(std::isnan(record.pmRa) == std::isnan(record.pmDec));
    FUZZ_CHECK(!(std::isnan(record.bt) && std::isnan(record.vt)));
    for (float v : {record.bt, record.vt, record.pmRa, record.pmDec}) FUZZ_CHECK(!std::isinf(v));
    FUZZ_CHECK(record.tyc[4] == ' ' && record.tyc[10] == ' ' && record.hip >= 0);
    return 0;
}
