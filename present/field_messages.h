// The input message of each query field, shown when its text gives no query.
#pragma once

#include "present/interface_language.h"
#include "query/search_query.h"

// U+00B0 is the degree sign, U+2212 the minus sign (not the hyphen of numbers), U+00F3 the
// accented o of "declinación".
constexpr BilingualText fieldMessage(QueryField field) {
    switch (field) {
    case QueryField::Ra:
        return {L"RA must be between 0\u00B0 and 360\u00B0.", L"La AR debe estar entre 0\u00B0 y 360\u00B0."};
    case QueryField::Dec:
        return {L"Declination must be between \u221290\u00B0 and +90\u00B0.",
                L"La declinaci\u00F3n debe estar entre \u221290\u00B0 y +90\u00B0."};
    case QueryField::Radius:
        return {L"Choose a radius from 0.01\u00B0 to 5\u00B0.", L"Elige un radio de 0,01\u00B0 a 5\u00B0."};
    default:  // QueryField::Identifier
        return {L"Use TYC 9502-209-1 or HIP 1007.", L"Usa TYC 9502-209-1 o HIP 1007."};
    }
}
