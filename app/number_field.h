// Reading of the query fields' text: the field-length rule, the numbers the numeric fields
// accept, and each field's range and input message in both languages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"

// A field whose text has this many UTF-16 units or more reads as empty.
inline constexpr size_t kFieldTextLimitUnits = 140;

// What reading a field makes of its whole text: empty when it is kFieldTextLimitUnits or
// longer (measured before trimming), otherwise the text without surrounding blanks.
std::wstring fieldTextAsRead(std::wstring_view wholeText);

// The value of a numeric field's text as read, or nothing. "," and "." both serve as the
// decimal point; only an optional sign followed by digits with at most one point is accepted
// (no exponent, no blanks, no grouping), and the value must lie within [low, high].
std::optional<double> parseNumberText(std::wstring_view textAsRead, double low, double high);

// The same for a field's whole text, as a numeric field is read and checked.
std::optional<double> parseNumberFieldText(std::wstring_view wholeText, double low, double high);

// One query field's input message, both versions side by side.
struct FieldMessage {
    const wchar_t* english;
    const wchar_t* spanish;
};

// The version for the interface language of this moment.
inline const wchar_t* inLanguage(const FieldMessage& message, UiLanguage language) {
    return language == UiLanguage::Spanish ? message.spanish : message.english;
}

// A numeric field of the sky-region search: its inclusive range and its input message.
struct NumberFieldRule {
    double lowDeg;
    double highDeg;
    FieldMessage message;
};

// The sky-region fields, indexed by SkyRegionField, which is also the order they are checked
// in: only the first failing one is reported.
enum SkyRegionField : size_t { RaField = 0, DecField = 1, RadiusField = 2 };

// U+00B0 is the degree sign, U+2212 the minus sign (not the hyphen of numbers), U+00F3 the
// accented o of "declinación".
inline constexpr NumberFieldRule kSkyRegionFields[3] = {
    {0.0, 360.0,
     {L"RA must be between 0\u00B0 and 360\u00B0.",
      L"La AR debe estar entre 0\u00B0 y 360\u00B0."}},
    {-90.0, 90.0,
     {L"Declination must be between \u221290\u00B0 and +90\u00B0.",
      L"La declinaci\u00F3n debe estar entre \u221290\u00B0 y +90\u00B0."}},
    {0.01, 5.0,
     {L"Choose a radius from 0.01\u00B0 to 5\u00B0.",
      L"Elige un radio de 0,01\u00B0 a 5\u00B0."}},
};

// The identifier field's message, for a text that is not a well-formed identifier.
inline constexpr FieldMessage kIdentifierFieldMessage = {
    L"Use TYC 9502-209-1 or HIP 1007.",
    L"Usa TYC 9502-209-1 o HIP 1007.",
};
