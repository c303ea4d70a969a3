// Reading of the query fields' text and of the numbers in the numeric fields.
#include "query/field_text.h"

#include <charconv>
#include <cstdint>

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::wstring trimBlanks(std::wstring_view text) {
    size_t first = 0;
    while (first < text.size() && isBlank(text[first])) ++first;
    if (first == text.size()) return {};
    size_t last = text.size() - 1;
    while (isBlank(text[last])) --last;
    return std::wstring(text.substr(first, last - first + 1));
}

std::wstring fieldTextAsRead(std::wstring_view wholeText) {
    if (wholeText.size() >= kFieldTextLimitUnits) return {};
    return trimBlanks(wholeText);
}

namespace {

// The value of plain digits with at most one point (no sign, no exponent) when it can be had
// exactly without from_chars: up to 15 digits make an integer below 2^53, and dividing it by
// 10^decimals (exact for up to 22 decimals) is one correctly rounded operation, so the result
// is the correctly rounded value from_chars gives. Nothing for any other text.
std::optional<double> quickFixedValue(const char* at, const char* end) {
    constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t digits = 0;
    int digitCount = 0, decimals = 0;
    bool point = false;
    for (const char* c = at; c < end; ++c) {
        if (*c == '.') {
            if (point) return std::nullopt;
            point = true;
        } else if (*c >= '0' && *c <= '9') {
            if (++digitCount > 15) return std::nullopt;
            digits = digits * 10 + static_cast<uint64_t>(*c - '0');
            decimals += point ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0) return std::nullopt;
    return static_cast<double>(digits) / kPowersOfTen[decimals];
}

// The value of the commonest numbers, read straight from the text: an optional sign, then
// plain digits with at most one point ("," too), which quickFixedValue reads. Nothing for any
// other text, which the full reading then takes; for these it would give the same value.
std::optional<double> quickSignedValue(std::string_view text) {
    const char* at = text.data();
    const char* end = at + text.size();
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    uint64_t digits = 0;
    int digitCount = 0, decimals = 0;
    bool point = false;
    for (const char* c = at; c < end; ++c) {
        const unsigned digit = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
        if (digit < 10) {
            if (++digitCount > 15) return std::nullopt;
            digits = digits * 10 + digit;
            decimals += point ? 1 : 0;
        } else if ((*c == '.' || *c == ',') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0) return std::nullopt;
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -magnitude : magnitude;
}

// The number in text (every accepted character is ASCII), read with "," as the decimal point
// too; the grammar of parseNumberText.
std::optional<double> readNumber(std::string_view textAsRead, double low, double high, NumberForm form) {
    // Text as read is always shorter than the limit; longer text would read as empty anyway.
    if (textAsRead.empty() || textAsRead.size() >= kFieldTextLimitUnits) return std::nullopt;
    if (std::optional<double> quick = quickSignedValue(textAsRead)) {
        if (!(low <= *quick && *quick <= high)) return std::nullopt;
        return quick;
    }
    const bool exponent = form == NumberForm::TableValue;
    // The text itself when it holds no comma, else a copy with the comma read as the decimal
    // point; the text is not changed.
    char copy[kFieldTextLimitUnits];
    bool comma = false;
    for (char c : textAsRead) {
        comma |= c == ',';
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '+' || c == '-' ||
              (exponent && (c == 'e' || c == 'E'))))
            return std::nullopt;
    }
    const char* at = textAsRead.data();
    if (comma) {
        for (size_t i = 0; i < textAsRead.size(); ++i) copy[i] = textAsRead[i] == ',' ? '.' : textAsRead[i];
        at = copy;
    }

    // One optional sign, then digits with an optional point and digits, or a point and digits,
    // and in the table form an optional exponent. from_chars reads exactly that unsigned form,
    // correctly rounded on every platform, but takes no sign of its own except a leading "-",
    // so the sign is handled here and a second one fails.
    const char* end = at + textAsRead.size();
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (at == end || *at == '+' || *at == '-') return std::nullopt;

    if (std::optional<double> quick = quickFixedValue(at, end)) {
        const double value = negative ? -*quick : *quick;
        if (!(low <= value && value <= high)) return std::nullopt;
        return value;
    }
    double magnitude = 0.0;
    std::from_chars_result read =
        std::from_chars(at, end, magnitude, exponent ? std::chars_format::general : std::chars_format::fixed);
    if (read.ec != std::errc{} || read.ptr != end) return std::nullopt;

    // Negation is exact, so "-x" gives the same double as the C library's reading of it,
    // "-0" included (which compares equal to 0).
    double value = negative ? -magnitude : magnitude;
    if (!(low <= value && value <= high)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseNumberText(std::wstring_view textAsRead, double low, double high, NumberForm form) {
    // Every accepted character is ASCII, so a narrow copy loses nothing.
    char narrow[kFieldTextLimitUnits];
    if (textAsRead.size() >= kFieldTextLimitUnits) return std::nullopt;
    for (size_t i = 0; i < textAsRead.size(); ++i) {
        if (static_cast<uint32_t>(textAsRead[i]) > 0x7F) return std::nullopt;
        narrow[i] = static_cast<char>(textAsRead[i]);
    }
    return readNumber(std::string_view(narrow, textAsRead.size()), low, high, form);
}

std::optional<double> parseNumberFieldText(std::wstring_view wholeText, double low, double high) {
    return parseNumberText(fieldTextAsRead(wholeText), low, high);
}

std::optional<double> parseTableNumber(std::string_view bytes, double low, double high) {
    size_t first = 0, end = bytes.size();
    while (first < end && (bytes[first] == ' ' || bytes[first] == '\t')) ++first;
    while (end > first && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t')) --end;
    return readNumber(bytes.substr(first, end - first), low, high, NumberForm::TableValue);
}
