// Reading of the query fields' text and of the numbers in the numeric fields.
#include "search/field_text.h"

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

// The number in text (every accepted character is ASCII), read with "," as the decimal point
// too; the grammar of parseNumberText.
std::optional<double> readNumber(std::string_view textAsRead, double low, double high, NumberForm form) {
    const bool exponent = form == NumberForm::TableValue;
    // A copy with the comma read as the decimal point; the text itself is not changed.
    char text[kFieldTextLimitUnits] = {};
    // Text as read is always shorter than the limit; longer text would read as empty anyway.
    if (textAsRead.empty() || textAsRead.size() >= kFieldTextLimitUnits) return std::nullopt;
    size_t length = 0;
    for (char c : textAsRead) {
        if (c == ',') c = '.';
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || (exponent && (c == 'e' || c == 'E'))))
            return std::nullopt;
        text[length++] = c;
    }

    // One optional sign, then digits with an optional point and digits, or a point and digits,
    // and in the table form an optional exponent. from_chars reads exactly that unsigned form,
    // correctly rounded on every platform, but takes no sign of its own except a leading "-",
    // so the sign is handled here and a second one fails.
    const char* at = text;
    const char* end = text + length;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (at == end || *at == '+' || *at == '-') return std::nullopt;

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
