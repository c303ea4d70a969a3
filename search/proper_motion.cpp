// Straight-line space motion with zero parallax, projected back onto the sphere.
#include "search/proper_motion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "search/haversine.h"

namespace {

constexpr double kMasToRad = kDegToRad / 3.6e6;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// The angle in [0, pi/2] whose sine is a / hypot and cosine b / hypot (a, b >= 0), through the
// arc sine of the smaller ratio, which stays accurate at both ends.
double angleOfRatios(double a, double b, double hypot) {
    if (a <= b) return skyAsin(a / hypot);
    return kHalfPi - skyAsin(b / hypot);
}

}  // namespace

SkyPosition positionAtEpoch(double raDeg, double decDeg, double pmRaCosDecMasYr, double pmDecMasYr, double years) {
    if (!std::isfinite(pmRaCosDecMasYr) || !std::isfinite(pmDecMasYr) || years == 0) return {raDeg, decDeg};
    const double ra = raDeg * kDegToRad, dec = decDeg * kDegToRad;
    const double sinRa = skySin(ra), cosRa = skyCos(ra);
    const double sinDec = skySin(dec), cosDec = skyCos(dec);
    // Distance travelled along e_RA and e_Dec, in radians.
    const double alongRa = pmRaCosDecMasYr * kMasToRad * years;
    const double alongDec = pmDecMasYr * kMasToRad * years;
    const double x = cosDec * cosRa - alongRa * sinRa - alongDec * sinDec * cosRa;
    const double y = cosDec * sinRa + alongRa * cosRa - alongDec * sinDec * sinRa;
    const double z = sinDec + alongDec * cosDec;

    const double rho = std::sqrt(x * x + y * y);
    const double length = std::sqrt(rho * rho + z * z);
    const double decAngle = angleOfRatios(std::fabs(z), rho, length);
    SkyPosition moved;
    moved.decDeg = (z < 0 ? -decAngle : decAngle) / kDegToRad;
    if (rho == 0) {
        moved.raDeg = 0;  // at a pole every right ascension is the same point
        return moved;
    }
    // The angle from the x axis in the first quadrant, then placed in its own.
    const double firstQuadrant = angleOfRatios(std::fabs(y), std::fabs(x), rho);
    double raAngle;
    if (x >= 0) raAngle = y >= 0 ? firstQuadrant : 2 * kPi - firstQuadrant;
    else raAngle = y >= 0 ? kPi - firstQuadrant : kPi + firstQuadrant;
    moved.raDeg = raAngle / kDegToRad;
    if (moved.raDeg >= 360) moved.raDeg -= 360;
    return moved;
}

double displacementBoundDeg(double pmTotalMasYr, double years) {
    const double angle = std::fabs(pmTotalMasYr * kMasToRad * years);  // >= atan of itself
    if (!(angle < kHalfPi)) return 90;
    return angle / kDegToRad * (1 + 1e-9) + 1e-9;
}

double largestProperMotionInCell(const Catalog& catalog, uint32_t cell) {
    // Squares in double are exact for float parts, so the one square root rounds once.
    double largestSquared = 0;
    const uint32_t end = cellStart(catalog, cell + 1);
    for (uint32_t n = cellStart(catalog, cell); n < end; ++n) {
        float pm[2];
        std::memcpy(pm, &catalog.records[n].pmRa, sizeof pm);
        const double squared = static_cast<double>(pm[0]) * pm[0] + static_cast<double>(pm[1]) * pm[1];
        if (std::isfinite(squared)) largestSquared = std::max(largestSquared, squared);
    }
    return std::sqrt(largestSquared) * (1 + 1e-15);
}
