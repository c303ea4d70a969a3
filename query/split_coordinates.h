// Positions kept in split columns in the CDS style (RAh RAm RAs DE- DEd DEm DEs, as VizieR and
// the CDS ReadMe files label them): the columns found by their names, and one row's fields
// combined into degrees.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The split columns, in the order of kSplitColumnNames.
enum SplitColumn : size_t { RaHours, RaMinutes, RaSeconds, DecSign, DecDegrees, DecMinutes, DecSeconds, kSplitColumnCount };

// The labels of the CDS style: "RAh", "RAm", "RAs", "DE-", "DEd", "DEm", "DEs".
extern const std::array<std::string_view, kSplitColumnCount> kSplitColumnNames;

// Which column of a table holds each split part, and its name as the header writes it.
struct SplitCoordinateColumns {
    std::array<std::optional<size_t>, kSplitColumnCount> index;
    std::array<std::string, kSplitColumnCount> name;
};

// The split columns of a table, found by its header's names (blanks around a name ignored, in
// any case). RAh, RAm, DEd and DEm are needed; RAs and DEs may be missing, as in catalogues
// that give the minutes with a fraction (NGC 2000.0: RAh, RAm as F4.1, DE-, DEd, DEm), and so
// may DE-, when the degrees carry their own sign or the table has none. When no name is one of
// the labels: nothing, and problem empty. When some are but the needed ones are not all there,
// or one label names several columns: nothing, and problem says so ("the split coordinates
// need column DEm too: the table has RAh, RAm, RAs, DE-, DEd").
std::optional<SplitCoordinateColumns> findSplitCoordinateColumns(std::span<const std::string> names, std::string& problem);

// One row's position in degrees, or the column at fault (its name as in the header) and the
// reason, with the field's value: "minutes must be below 60 in \"61\"".
struct SplitPosition {
    std::optional<double> raDeg, decDeg;  // both, or neither
    std::string column;
    std::string reason;
};

// Combines one row's fields (the values as read, quotes removed; a field beyond the row's end
// reads as empty) into RA and Dec with the arithmetic and the checks of the sexagesimal
// readers (query/sexagesimal.h): blanks around a field ignored; hours, degrees and minutes
// whole when a part follows; the last part with any fraction ("." or ","); hours below 24,
// degrees at most 90, minutes and seconds below 60, Dec within [-90, 90]. DE- holds "+", "-",
// U+2212 or nothing (+); without a DE- column, DEd may lead with its own sign. A value beyond
// 90° is DEd's fault.
SplitPosition combineSplitCoordinates(const SplitCoordinateColumns& columns, std::span<const std::string_view> fields);
