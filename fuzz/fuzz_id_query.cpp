// Fuzzes the identifier field: trimBlanks and parseIdQuery on arbitrary UTF-16 text.
#include "fuzz/fuzz_input.h"
#include "query/field_text.h"
#include "query/identifier_query.h"

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool isKeyDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = wideFromBytes(data, size);

    const std::wstring trimmed = trimBlanks(text);
    FUZZ_CHECK(trimmed.size() <= text.size());
    FUZZ_CHECK(text.find(trimmed) != std::wstring::npos);
    if (!trimmed.empty()) FUZZ_CHECK(!isBlank(trimmed.front()) && !isBlank(trimmed.back()));
    FUZZ_CHECK(trimBlanks(trimmed) == trimmed);

    const std::optional<IdQuery> query = parseIdQuery(text);
    if (!query) return 0;
    if (query->kind == IdKind::Hip) {
        FUZZ_CHECK(query->hipNumber >= 1 && query->hipNumber <= 120404);
        return 0;
    }
    FUZZ_CHECK(query->kind == IdKind::Tyc && query->hipNumber == 0);
    const auto& key = query->tycKey;
    FUZZ_CHECK(key[4] == ' ' && key[10] == ' ');
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 11}) FUZZ_CHECK(isKeyDigit(key[i]));
    const int tyc1 = std::atoi(std::string(key.data(), 4).c_str());
    const int tyc2 = std::atoi(std::string(key.data() + 5, 5).c_str());
    const int tyc3 = key[11] - '0';
    FUZZ_CHECK(tyc1 >= 1 && tyc1 <= 9537 && tyc2 >= 1 && tyc2 <= 12121 && tyc3 >= 1 && tyc3 <= 3);
    return 0;
}
