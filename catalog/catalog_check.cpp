// The deep check of every record of a catalogue blob.
#include "catalog/catalog_check.h"

#include <charconv>
#include <cmath>
#include <string>

#include "catalog/sky_cell.h"

namespace {

std::string number(uint32_t value) {
    char digits[10];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// What the catalogue's seven-character proper-motion fields can hold, in mas/yr. The epoch
// search reaches as far as the fastest star moves, so a wild value would make it look
// everywhere.
constexpr float kProperMotionLimit = 100'000.0f;

bool heldProperMotion(float pm) { return std::isfinite(pm) && std::fabs(pm) < kProperMotionLimit; }

// A magnitude is absent or one a star can have: a wild one (1e9, 3e38) would reach the
// chart's disc sizes and labels, whose whole magnitudes are counted out one by one.
bool heldMagnitude(float magnitude) {
    return std::isnan(magnitude) || (magnitude >= kBrightestMagnitude && magnitude <= kFaintestMagnitude);
}

}  // namespace

std::optional<CatalogFault> findCatalogFault(const Catalog& catalog) {
    for (uint32_t cell = 0; cell < kCellCount; ++cell) {
        const uint32_t first = cellStart(catalog, cell);
        const uint32_t end = cellStart(catalog, cell + 1);
        for (uint32_t n = first; n < end; ++n) {
            const StarRecord record = readRecord(catalog.records + n);
            if (record.raE8 < 0 || record.raE8 >= kFullCircleE8)
                return CatalogFault{n, "its right ascension lies outside [0, 360) degrees"};
            if (record.decE8 < -kNinetyDegE8 || record.decE8 > kNinetyDegE8)
                return CatalogFault{n, "its declination lies outside [-90, +90] degrees"};
            if (!std::isfinite(magnitudeKey(record)))
                return CatalogFault{n, "it has no magnitude (neither BT nor VT) or one that is not a finite number"};
            if (!heldMagnitude(record.bt) || !heldMagnitude(record.vt))
                return CatalogFault{n, "its BT or VT magnitude lies outside [-2, 30]"};
            // Signed in the blob; a negative number would pass for a huge one where it is read
            // as unsigned.
            if (record.hip < 0 || static_cast<uint32_t>(record.hip) > kMaxHip)
                return CatalogFault{n, "its HIP number lies outside [0, 120404] (0: none)"};
            const bool noMotion = std::isnan(record.pmRa) && std::isnan(record.pmDec);
            if (!noMotion && !(heldProperMotion(record.pmRa) && heldProperMotion(record.pmDec)))
                return CatalogFault{n, "its proper motion is neither absent in both parts nor below 100000 mas/yr in both"};
            const uint32_t home = cellOfPosition(record.raE8, record.decE8);
            if (home != cell)
                return CatalogFault{n, "it is filed in cell " + number(cell) + " but its position lies in cell " +
                                           number(home)};
            if (n > first && !inCellOrderLess(readRecord(catalog.records + n - 1), record))
                return CatalogFault{n, "it is out of order in cell " + number(cell) +
                                           " (brightest first by VT, else BT, then by TYC)"};
        }
    }
    return std::nullopt;
}
