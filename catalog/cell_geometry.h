// The sky cells and the stored positions in degrees: the edges and centres of the 5-degree
// bands and right-ascension bins, the band and bin of a position, and a record's RA and Dec.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "catalog/sky_cell.h"
#include "catalog/star_record.h"

inline constexpr double kCellSizeDeg = 5;
inline constexpr double kE8PerDeg = 1e8;  // integers of 1e-8 deg in a degree

// A stored angle in degrees: the integer times 1e-8, the one product every search, table and
// chart computes (never integer / 1e8, which can differ in the last bit).
inline double degreesOfE8(int64_t e8) { return static_cast<double>(e8) * kE8ToDeg; }

// The position of a record in degrees, read from a copy or in place in the blob.
inline double raDeg(const StarRecord& record) { return degreesOfE8(readI64LE(&record.raE8)); }
inline double decDeg(const StarRecord& record) { return degreesOfE8(readI64LE(&record.decE8)); }

// Band b spans declinations [b x 5 - 90, b x 5 - 85], counted from the south pole; bin k spans
// right ascensions [k x 5, k x 5 + 5]. Every value is a whole or half degree, exact in a double.
inline double bandSouthDeg(uint32_t band) { return band * kCellSizeDeg - 90; }
inline double bandNorthDeg(uint32_t band) { return band * kCellSizeDeg - 85; }
inline double bandCentreDeg(uint32_t band) { return band * kCellSizeDeg - 87.5; }
inline double binCentreDeg(uint32_t bin) { return bin * kCellSizeDeg + 2.5; }

// The band holding declination decDeg; declinations beyond the poles fall in the last bands.
inline uint32_t bandOfDec(double decDeg) {
    const double band = std::floor((decDeg + 90) / kCellSizeDeg);
    return static_cast<uint32_t>(std::clamp(band, 0.0, static_cast<double>(kBandCount - 1)));
}

// The bin holding right ascension raDeg, counted on past 360 deg and below 0 (read it modulo
// kRaBinCount).
inline int64_t binOfRa(double raDeg) { return static_cast<int64_t>(std::floor(raDeg / kCellSizeDeg)); }
