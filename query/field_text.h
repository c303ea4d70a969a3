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

// The number forms the readers accept: a query field's, and a table value's, which may also
// carry a decimal exponent ("1.5e-05"), as tables written by other programs do.
enum class NumberForm { Field, TableValue };

// The value of a numeric field's text as read, or nothing. "," and "." both serve as the
// decimal point; only an optional sign followed by digits with at most one point is accepted
// (no blanks, no grouping, and an exponent only in the TableValue form), and the value must
// lie within [low, high].
std::optional<double> parseNumberText(std::wstring_view textAsRead, double low, double high,
                                      NumberForm form = NumberForm::Field);

// A value of a table read from a file: UTF-8 bytes, surrounding spaces and tabs ignored, in
// the TableValue form.
std::optional<double> parseTableNumber(std::string_view bytes, double low, double high);

// The same for a field's whole text, as a numeric field is read and checked.
std::optional<double> parseNumberFieldText(std::wstring_view wholeText, double low, double high);
