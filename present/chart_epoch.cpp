// The propagation of a star's position along its proper motion.
#include "present/chart_epoch.h"

#include <cmath>

#include "search/haversine.h"
#include "search/sky_trig.h"

namespace {

// Milliarcseconds per year in radians per year.
constexpr double kMasToRad = kDegToRad / 3'600'000.0;

}  // namespace

SkyVector starDirectionAtEpoch(const StarRecord& star, double years) {
    const double ra = static_cast<double>(star.raE8) * kE8ToDeg * kDegToRad;
    const double dec = static_cast<double>(star.decE8) * kE8ToDeg * kDegToRad;
    const double sinRa = skySin(ra), cosRa = skyCos(ra);
    const double sinDec = skySin(dec), cosDec = skyCos(dec);
    const SkyVector position{cosDec * cosRa, cosDec * sinRa, sinDec};
    // An absent proper motion (NaN, both together) leaves the star where the catalogue has it.
    if (star.pmRa != star.pmRa || star.pmDec != star.pmDec || years == 0) return position;

    // Velocity on the sky: pmRa (already times cos Dec) along east, pmDec along north.
    const double east = static_cast<double>(star.pmRa) * kMasToRad * years;
    const double north = static_cast<double>(star.pmDec) * kMasToRad * years;
    const SkyVector moved{position.x - east * sinRa - north * sinDec * cosRa,
                          position.y + east * cosRa - north * sinDec * sinRa,
                          position.z + north * cosDec};
    const double length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
    return SkyVector{moved.x / length, moved.y / length, moved.z / length};
}
