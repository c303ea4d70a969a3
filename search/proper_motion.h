// Catalogue positions carried from J2000.0 to another epoch by the stars' proper motions.
//
// The model is the rigorous one of the Hipparcos catalogue (vol. 1, sect. 1.5.5) with zero
// parallax and zero radial velocity: the star moves in a straight line through space at the
// tangential velocity its proper motion gives at J2000.0, and its direction at epoch t is
//   u(t) = (p + (t - 2000) m) / |p + (t - 2000) m|,
// where p is the unit vector of (RA, Dec) and m = pmRA* e_RA + pmDec e_Dec (radians per
// Julian year, e_RA and e_Dec the unit vectors towards growing RA and Dec). No light-time
// correction is made. It is ERFA's eraPmpx with px = 0, rv = 0, the observer at the
// barycentre (pob = 0) and pmt = t - 2000 (pr = pmRA* / cos Dec), followed by eraC2s.
#pragma once

#include <cstdint>

#include "catalog/catalog.h"

struct SkyPosition {
    double raDeg;   // [0, 360)
    double decDeg;  // [-90, 90]
};

// The number of Julian years from J2000.0 to the Julian epoch `epoch` (2016.0 is J2016.0).
inline double yearsSinceJ2000(double epoch) { return epoch - 2000.0; }

// The position at J2000.0 + years of a star at (raDeg, decDeg) at J2000.0 with proper motions
// pmRaCosDec and pmDec in mas/yr. A star whose proper motions are absent (NaN) or not finite
// stays where it is, as does any star for years = 0. The trigonometry is the searches' own,
// so every platform gives the same bits.
SkyPosition positionAtEpoch(double raDeg, double decDeg, double pmRaCosDecMasYr, double pmDecMasYr, double years);

// The angle in degrees a star with the total proper motion pmTotalMasYr moves in |years|
// years under this model (atan(mu t), never above 90), grown by a hair so that a bound made
// from it holds after rounding.
double displacementBoundDeg(double pmTotalMasYr, double years);

// The largest total proper motion, in mas/yr, that any main catalogue the program accepts holds:
// each part below 100000 mas/yr, as the checks of a blob require. An epoch's farthest reach
// before any record is read.
inline constexpr double kLargestAcceptedProperMotionMasYr = 141'421.357;

// The largest total proper motion of the stars filed in the cell, in mas/yr; absent or not
// finite ones count as none, as positionAtEpoch leaves those stars in place. Reads that cell's
// records alone.
double largestProperMotionInCell(const Catalog& catalog, uint32_t cell);
