// The centre and radius of a cone as the command line takes them: RA and Dec in decimal
// degrees, read as the dialog reads its fields, or as astronomers write them (03:47:29.08,
// +24 06 18.5, 3h47m29.08s, 24°06′18.5″).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "query/search_query.h"

// The query, or why there is none: a sexagesimal angle's own problem ("RA: minutes must be
// below 60 in 03:61:00"), else the first field the dialog's reader refuses.
struct ConeOperandsReading {
    std::optional<SearchQuery> query;
    std::string angleProblem;                 // UTF-8; empty when the dialog's message applies
    QueryField failedField = QueryField::Ra;  // meaningful without a query and an angleProblem
};

// Reads the three operands in the dialog's order, RA, Dec, radius, and stops at the first that
// fails. With both angles in decimal degrees this is the dialog's reader itself, value for value.
ConeOperandsReading readConeOperands(std::wstring_view raText, std::wstring_view decText, std::wstring_view radiusText);

// The problem of a reading without a query on err, as the dialog's messages are given; returns
// kExitBadInput.
int refuseConeOperands(std::FILE* err, const ConeOperandsReading& reading);
