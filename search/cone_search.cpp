// Cone search: whole cells rejected by the distance of their centre, then each star tested.
#include "search/cone_search.h"

#include <algorithm>
#include <cmath>

#include "catalog/sky_cell.h"

ConeCentre makeConeCentre(double raDeg, double decDeg) {
    return ConeCentre{raDeg, decDeg, std::cos(decDeg * kDegToRad)};
}

double coneHaversine(const ConeCentre& centre, double raDeg, double decDeg) {
    const double sinHalfDec = std::sin((decDeg - centre.decDeg) * kDegToRad * 0.5);
    const double sinHalfRa = std::sin((raDeg - centre.raDeg) * kDegToRad * 0.5);
    double h = std::cos(decDeg * kDegToRad) * centre.cosDec * sinHalfRa * sinHalfRa +
               sinHalfDec * sinHalfDec;
    if (h > 1) h = 1;
    else if (h < 0) h = 0;
    return h;
}

double haversineOfRadius(double radiusDeg) {
    const double s = std::sin(radiusDeg * kDegToRad * 0.5);
    return s * s;
}

double separationArcmin(double haversine) {
    return std::asin(std::sqrt(haversine)) * 120 / kDegToRad;
}

namespace {

// Centre of a cell in degrees; the integer products become doubles before the offsets.
double cellCentreDecDeg(uint32_t cell) { return static_cast<double>(cellBand(cell) * 5) - 87.5; }
double cellCentreRaDeg(uint32_t cell) { return static_cast<double>(cellRaBin(cell) * 5) + 2.5; }

}  // namespace

std::vector<uint32_t> coneCells(double raDeg, double decDeg, double radiusDeg) {
    const ConeCentre centre = makeConeCentre(raDeg, decDeg);
    const double cellThreshold = haversineOfRadius(radiusDeg + kCellMarginDeg);
    std::vector<uint32_t> cells;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        if (coneHaversine(centre, cellCentreRaDeg(c), cellCentreDecDeg(c)) <= cellThreshold)
            cells.push_back(c);
    }
    return cells;
}

MatchList coneSearch(const Catalog& catalog, double raDeg, double decDeg, double radiusDeg) {
    const ConeCentre centre = makeConeCentre(raDeg, decDeg);
    const double starThreshold = haversineOfRadius(radiusDeg);
    MatchList matches;
    for (uint32_t c : coneCells(raDeg, decDeg, radiusDeg)) {
        const uint32_t end = cellStart(catalog, c + 1);
        for (uint32_t n = cellStart(catalog, c); n < end; ++n) {
            const StarRecord* record = catalog.records + n;
            const double dec = static_cast<double>(readI64LE(&record->decE8)) * kE8ToDeg;
            const double ra = static_cast<double>(readI64LE(&record->raE8)) * kE8ToDeg;
            const double h = coneHaversine(centre, ra, dec);
            if (h <= starThreshold) matches.entries.push_back(Match{n, separationArcmin(h)});
        }
    }
    std::sort(matches.entries.begin(), matches.entries.end(), matchLess);
    return matches;
}
