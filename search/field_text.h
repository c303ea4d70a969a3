// The text of a query field as the searches read it, and the numbers a numeric field accepts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A field whose text has this many UTF-16 units or more reads as empty.
inline constexpr size_t kFieldTextLimitUnits = 140;

// The text without leading and trailing spaces and tabs; every other character stays.
std::wstring trimBlanks(std::wstring_view text);

// What reading a field makes of its whole text: empty when it is kFieldTextLimitUnits or
// longer (measured before trimming), otherwise the text without surrounding blanks.
std::wstring fieldTextAsRead(std::wstring_view wholeText);

// The value of a numeric field's text as read, or nothing. "," and "." both serve as the
// decimal point; only an optional sign followed by digits with at most one point is accepted
// (no exponent, no blanks, no grouping), and the value must lie within [low, high].
std::optional<double> parseNumberText(std::wstring_view textAsRead, double low, double high);

// The same for a field's whole text, as a numeric field is read and checked.
std::optional<double> parseNumberFieldText(std::wstring_view wholeText, double low, double high);
