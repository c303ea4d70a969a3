// Fuzzes the reading of the numeric query fields on arbitrary UTF-16 text.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fuzz/fuzz_input.h"
#include "query/field_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = wideFromBytes(data, size);
    const std::wstring asRead = fieldTextAsRead(text);
    if (text.size() >= kFieldTextLimitUnits) FUZZ_CHECK(asRead.empty());

    struct Range {
        double low, high;
    };
    for (Range range : {Range{0, 360}, Range{-90, 90}, Range{0.01, 5}}) {
        const std::optional<double> value = parseNumberFieldText(text, range.low, range.high);
        if (!value) continue;
        FUZZ_CHECK(std::isfinite(*value) && *value >= range.low && *value <= range.high);
        // The whole-field reading is the reading of the trimmed text.
        FUZZ_CHECK(parseNumberText(asRead, range.low, range.high) == value);
        // Either decimal point reads the same number.
        std::wstring swapped = asRead;
        for (wchar_t& c : swapped) c = c == L',' ? L'.' : c == L'.' ? L',' : c;
        FUZZ_CHECK(parseNumberText(swapped, range.low, range.high) == value);
    }
    // A table value (bytes) reads as the wide reader of the table form reads its trimmed text.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c <= 0x7F; })) {
        const std::string bytes(text.begin(), text.end());
        const double infinity = std::numeric_limits<double>::infinity();
        const std::optional<double> fromBytes = parseTableNumber(bytes, -infinity, infinity);
        FUZZ_CHECK(fromBytes == parseNumberText(trimBlanks(text), -infinity, infinity, NumberForm::TableValue));
        // Whatever a field reads, a table value reads the same.
        const std::optional<double> field = parseNumberText(trimBlanks(text), -infinity, infinity);
        if (field) FUZZ_CHECK(fromBytes == field);
    }
    return 0;
}
