// The cone search's first test of a star, on the stored integers and without trigonometry:
// whether it lies in the declination window and in the right-ascension arc of its band.
// Windows are drawn a little wider than the cone, so they never drop a match; the exact test
// then decides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalog/sky_cell.h"
#include "catalog/star_record.h"
#include "search/vector_width.h"

// A closed arc of right ascension on the stored integers, read modulo the full circle.
struct RaArc {
    int64_t loE8;    // where the arc starts, 0 <= loE8 < 360 deg
    int64_t spanE8;  // its length; a full circle or more holds every right ascension, -1 none
};

struct StarWindows {
    int64_t decLoE8;    // declination window, both ends included:
    uint64_t decSpanE8;  //   from decLoE8 to decLoE8 + decSpanE8
    RaArc arc;           // the right-ascension arc
};

// How far raE8 lies past the start of the arc, in [0, 360 deg) for 0 <= raE8 < 360 deg.
inline int64_t raPastStart(const RaArc& arc, int64_t raE8) {
    // Wrapping arithmetic: a stored value outside [0, 360 deg), which only a damaged blob
    // holds, lands somewhere instead of overflowing.
    const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(raE8) - static_cast<uint64_t>(arc.loE8));
    return d < 0 ? d + kFullCircleE8 : d;
}

// Room that recordsInsideWindows needs in `inside` beyond the records it lists: vectors write
// whole lanes.
inline constexpr size_t kInsideSlack = 4;

// Lists in `inside` the numbers of the records from first to end that lie inside both windows,
// in increasing order, and returns how many. `inside` has room for end - first + kInsideSlack.
size_t recordsInsideWindows(const StarRecord* records, uint32_t first, uint32_t end, const StarWindows& windows,
                            uint32_t* inside, VectorWidth width = widestVectors());
