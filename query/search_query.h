// The query of a search as read from its fields' texts: the one reader that the dialog and the
// command line share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "query/identifier_query.h"

// Which fields the dialog shows and which search runs.
enum class SearchMode : uint8_t { SkyRegion = 0, Identifier = 1 };

// The query fields. The sky-region ones are checked in this order and only the first that
// fails is reported.
enum class QueryField : uint8_t { Ra = 0, Dec = 1, Radius = 2, Identifier = 3 };

// The inclusive range of a numeric field, in degrees.
struct FieldRange {
    double lowDeg;
    double highDeg;
};
inline constexpr FieldRange kRaRange{0.0, 360.0};
inline constexpr FieldRange kDecRange{-90.0, 90.0};
inline constexpr FieldRange kRadiusRange{0.01, 5.0};

// The whole texts of the four fields; a mode reads only its own.
struct QueryTexts {
    std::wstring_view ra;
    std::wstring_view dec;
    std::wstring_view radius;
    std::wstring_view identifier;
};

struct SearchQuery {
    SearchMode mode = SearchMode::SkyRegion;
    double raDeg = 0;      // the sky region's centre and radius
    double decDeg = 0;
    double radiusDeg = 0;
    IdQuery identifier{};  // the identifier of an Identifier query
};

// The query, or the first field whose text does not give one.
struct QueryReading {
    std::optional<SearchQuery> query;
    QueryField failedField = QueryField::Ra;  // meaningful without a query
};

// Reads the fields of the mode: RA, Dec and radius within their ranges, or an identifier.
QueryReading readSearchQuery(SearchMode mode, const QueryTexts& texts);
