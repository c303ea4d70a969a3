// Carrying Supplement 1 positions from J1991.25 to J2000.0 and finding the J1991.25 integers
// that carry to a stored position.
#include "tools/suppl1_epoch.h"

#include <algorithm>
#include <cmath>

#include "catalog/sky_cell.h"
#include "catalog/star_record.h"
#include "search/proper_motion.h"
#include "tools/suppl1_record.h"

namespace {

bool hasProperMotion(float pmRa, float pmDec) { return std::isfinite(pmRa) && std::isfinite(pmDec); }

// The nearest 1e-8 deg of a position in degrees, RA folded into [0, 360).
PositionE8 nearestE8(const SkyPosition& p) {
    int64_t raE8 = std::llround(p.raDeg * 1e8);
    if (raE8 >= kFullCircleE8) raE8 -= kFullCircleE8;
    if (raE8 < 0) raE8 += kFullCircleE8;
    const int64_t decE8 = std::llround(p.decDeg * 1e8);
    return {raE8, decE8 > kNinetyDegE8 ? kNinetyDegE8 : decE8 < -kNinetyDegE8 ? -kNinetyDegE8 : decE8};
}

double toDeg(int64_t e8) { return static_cast<double>(e8) * kE8ToDeg; }

// The search for a J1991.25 position: corrections until they fall below a hair of a grid step,
// at most kRefinements of them, then up to kReach grid steps either way.
constexpr int kRefinements = 60;
constexpr double kSettledDeg = 1e-11;
constexpr int kReach = 3;

double foldRaDeg(double raDeg) {
    if (raDeg < 0) return raDeg + 360;
    if (raDeg >= 360) return raDeg - 360;
    return raDeg;
}

// a - b in degrees of RA, taken the short way round.
double raDifferenceDeg(double a, double b) {
    double d = a - b;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

PositionE8 carryToJ2000(PositionE8 at1991, float pmRaCosDecMasYr, float pmDecMasYr) {
    if (!hasProperMotion(pmRaCosDecMasYr, pmDecMasYr)) return at1991;
    return nearestE8(positionAtEpoch(toDeg(at1991.raE8), toDeg(at1991.decE8), pmRaCosDecMasYr, pmDecMasYr,
                                     kSuppl1YearsToJ2000));
}

bool findJ1991Position(PositionE8 at2000, float pmRaCosDecMasYr, float pmDecMasYr, PositionE8& at1991) {
    if (!hasProperMotion(pmRaCosDecMasYr, pmDecMasYr)) {
        at1991 = at2000;
        return true;
    }
    const double targetRa = toDeg(at2000.raE8), targetDec = toDeg(at2000.decE8);
    auto forward = [&](double raDeg, double decDeg) {
        return positionAtEpoch(raDeg, decDeg, pmRaCosDecMasYr, pmDecMasYr, kSuppl1YearsToJ2000);
    };
    // Carried back, then corrected by what the forward carry misses until the correction
    // vanishes: the path is not quite the same both ways, since the proper motion is the one at
    // J1991.25.
    SkyPosition guess = positionAtEpoch(targetRa, targetDec, pmRaCosDecMasYr, pmDecMasYr, -kSuppl1YearsToJ2000);
    for (int step = 0; step < kRefinements; ++step) {
        const SkyPosition reached = forward(guess.raDeg, guess.decDeg);
        const double raStep = raDifferenceDeg(targetRa, reached.raDeg), decStep = targetDec - reached.decDeg;
        guess.raDeg = foldRaDeg(guess.raDeg + raStep);
        guess.decDeg = std::clamp(guess.decDeg + decStep, -90.0, 90.0);
        if (std::fabs(raStep) < kSettledDeg && std::fabs(decStep) < kSettledDeg) break;
    }
    // Rows of declination around the guess, nearest first. Near a pole the carried RA turns fast
    // with the declination, so each row gets its own right ascension, refined on that row
    // alone, and the grid points around it are tried, nearest first.
    const int64_t centreDecE8 = std::llround(guess.decDeg * 1e8);
    for (int row = 0; row <= 2 * kReach; ++row) {
        const int64_t decE8 = centreDecE8 + (row % 2 == 0 ? row / 2 : -(row + 1) / 2);
        if (decE8 < -kNinetyDegE8 || decE8 > kNinetyDegE8) continue;
        double raDeg = guess.raDeg;
        for (int step = 0; step < kRefinements; ++step) {
            const double raStep = raDifferenceDeg(targetRa, forward(raDeg, toDeg(decE8)).raDeg);
            raDeg = foldRaDeg(raDeg + raStep);
            if (std::fabs(raStep) < kSettledDeg) break;
        }
        const int64_t centreRaE8 = std::llround(raDeg * 1e8);
        for (int column = 0; column <= 2 * kReach; ++column) {
            int64_t raE8 = centreRaE8 + (column % 2 == 0 ? column / 2 : -(column + 1) / 2);
            if (raE8 < 0) raE8 += kFullCircleE8;
            if (raE8 >= kFullCircleE8) raE8 -= kFullCircleE8;
            const PositionE8 carried = carryToJ2000({raE8, decE8}, pmRaCosDecMasYr, pmDecMasYr);
            if (carried.raE8 == at2000.raE8 && carried.decE8 == at2000.decE8) {
                at1991 = {raE8, decE8};
                return true;
            }
        }
    }
    return false;
}
