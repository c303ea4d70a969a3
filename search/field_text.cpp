// Reading of the query fields' text and of the numbers in the numeric fields.
#include "search/field_text.h"

#include <charconv>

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

std::optional<double> parseNumberText(std::wstring_view textAsRead, double low, double high, NumberForm form) {
    const bool exponent = form == NumberForm::TableValue;
    // A narrow copy with the comma read as the decimal point; every accepted character is
    // ASCII, so the copy loses nothing. The field's own text is not changed.
    char text[kFieldTextLimitUnits];
    // Text as read is always shorter than the limit; longer text would read as empty anyway.
    if (textAsRead.empty() || textAsRead.size() >= kFieldTextLimitUnits) return std::nullopt;
    size_t length = 0;
    for (wchar_t c : textAsRead) {
        if (c == L',') c = L'.';
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'+' || c == L'-' ||
              (exponent && (c == L'e' || c == L'E'))))
            return std::nullopt;
        text[length++] = static_cast<char>(c);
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

std::optional<double> parseNumberFieldText(std::wstring_view wholeText, double low, double high) {
    return parseNumberText(fieldTextAsRead(wholeText), low, high);
}

std::optional<double> parseTableNumber(std::string_view bytes, double low, double high) {
    // Every character a number may hold is ASCII: any other byte makes a unit that fails.
    wchar_t wide[kFieldTextLimitUnits];
    size_t first = 0, end = bytes.size();
    while (first < end && (bytes[first] == ' ' || bytes[first] == '\t')) ++first;
    while (end > first && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t')) --end;
    if (end - first >= kFieldTextLimitUnits) return std::nullopt;
    for (size_t i = first; i < end; ++i) wide[i - first] = static_cast<unsigned char>(bytes[i]);
    return parseNumberText(std::wstring_view(wide, end - first), low, high, NumberForm::TableValue);
}
