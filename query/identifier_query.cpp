// Parsing of the identifier field into an IdQuery.
#include "query/identifier_query.h"

#include "catalog/star_record.h"
#include "query/field_text.h"

namespace {

// The largest numbers that occur in the catalogue; anything above cannot name a star.
constexpr uint32_t kMaxTyc1 = 9537;
constexpr uint32_t kMaxTyc2 = 12121;
constexpr uint32_t kMaxTyc3 = 3;

// Upper-cases ASCII letters only, so the prefixes match in any case and nothing else folds.
std::wstring upperAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 0x20);
    return text;
}

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<uint32_t> parseBoundedDigits(std::wstring_view text, uint32_t limit) {
    // Length first: a ninth character fails even when it is a leading zero. Eight digits stay
    // below 10^8, so the running value never overflows 32 bits.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - L'0');
        if (value > limit) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return value;
}

std::optional<IdQuery> parseIdQuery(std::wstring_view text) {
    std::wstring upper = upperAscii(trimBlanks(text));
    std::wstring_view rest = upper;

    if (startsWith(rest, L"HIP")) {
        std::optional<uint32_t> hip = parseBoundedDigits(trimBlanks(rest.substr(3)), kMaxHip);
        if (!hip) return std::nullopt;
        return IdQuery{IdKind::Hip, *hip, TycKey{}};
    }

    // Without a prefix, three hyphen-joined numbers still read as a Tycho identifier; a bare
    // number is never taken for a Hipparcos one.
    std::wstring afterPrefix;
    if (startsWith(rest, L"TYC")) {
        afterPrefix = trimBlanks(rest.substr(3));
        rest = afterPrefix;
    }
    if (rest.empty()) return std::nullopt;

    size_t firstHyphen = rest.find(L'-');
    if (firstHyphen == std::wstring_view::npos) return std::nullopt;
    size_t secondHyphen = rest.find(L'-', firstHyphen + 1);
    if (secondHyphen == std::wstring_view::npos) return std::nullopt;

    // A third hyphen stays in part 3 and fails it there; blanks beside a hyphen are not removed.
    std::optional<uint32_t> tyc1 = parseBoundedDigits(rest.substr(0, firstHyphen), kMaxTyc1);
    if (!tyc1) return std::nullopt;
    std::optional<uint32_t> tyc2 =
        parseBoundedDigits(rest.substr(firstHyphen + 1, secondHyphen - firstHyphen - 1), kMaxTyc2);
    if (!tyc2) return std::nullopt;
    std::optional<uint32_t> tyc3 = parseBoundedDigits(rest.substr(secondHyphen + 1), kMaxTyc3);
    if (!tyc3) return std::nullopt;

    // With the bounds checked above every part has its fixed width, so the key is always exactly
    // the 12 bytes of a record's tyc field.
    TycKey key{};
    writeTycField(key.data(), *tyc1, *tyc2, *tyc3);
    return IdQuery{IdKind::Tyc, 0, key};
}
