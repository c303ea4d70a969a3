// Deterministic generator of the sample Supplement 1: the stars the main catalogue leaves out,
// made up to go with the sample sky.
//
// Four kinds of star, as the real supplement holds them:
//   - Hipparcos stars whose VTmag column holds Hp (flag H, mflag H): the brightest of the sky,
//     from Hp -1.46 on, and faint companions a few arcseconds from a main star;
//   - Hipparcos stars with Tycho-1 BT and VT (flag H, mflag blank);
//   - bright Tycho-1 stars without a HIP (flag T);
//   - the rest, Tycho-1 stars of magnitude 7 to 12.5 (flag T): some without proper motion, some
//     with only BT or only VT, some close companions of main stars.
// Each star is placed beside a main star drawn at random, so the supplement follows the sample
// sky's density, densest along the Milky Way. A companion takes its main star's TYC1 and TYC2
// and the next free TYC3; any other star a free TYC2 above those of its main star's region.
// HIP numbers are the ones the main catalogue leaves free, given in order of right ascension as
// the Hipparcos catalogue runs.
//
// Positions are drawn at J2000.0, carried back to J1991.25 and rounded to 1e-8 deg, as the file
// gives them, then carried forward as the conversion does: so every stored position is one the
// file can give, and each star is written as a line and read back before it is kept.
//
// The bytes depend on this code alone: the randomness is splitmix64, sin, cos and asin are the
// search's own, exp, log and atan2 are tools/sample_sky_math.h's, and every sort has a total
// order.
#include "tools/sample_supplement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "catalog/sky_cell.h"
#include "catalog/supplement_layout.h"
#include "search/haversine.h"
#include "search/proper_motion.h"
#include "tools/sample_sky_math.h"
#include "tools/splitmix64.h"
#include "tools/suppl1_epoch.h"
#include "tools/supplement_writer.h"

namespace {

struct Rng {
    uint64_t state;
    uint64_t next() { return nextSplitMix64(state); }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    uint64_t below(uint64_t n) { return next() % n; }
    double normal() {  // Box-Muller
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * samplemath::log(1.0 - u)) * skyCos(6.283185307179586 * v);
    }
};

// ---- figures ------------------------------------------------------------------------------

constexpr int kHpStars = 2'400;              // flag H, mflag H
constexpr int kHpCompanions = 960;           // of them, faint companions of main stars
constexpr int kHipparcosTychoStars = 250;    // flag H, BT and VT
constexpr int kBrightTychoStars = 150;       // flag T, VT 2.5 to 8
constexpr int kTycho1Stars = static_cast<int>(kSupplementRecordCount) - kHpStars - kHipparcosTychoStars -
                             kBrightTychoStars;
constexpr int32_t kBrightestHpMilli = -1460;
constexpr int32_t kFaintestBrightHpMilli = 7500;
constexpr int32_t kHipMax = 120'404;

constexpr int32_t kAbsent = INT32_MIN;

enum class Kind { Hp, HpCompanion, HipparcosTycho, BrightTycho, Tycho1 };

// A star being made, in the file's units.
struct Draft {
    double raDeg = 0, decDeg = 0;                       // at J2000.0
    int32_t btMilli = kAbsent, vtMilli = kAbsent, hpMilli = kAbsent;
    int32_t pmRaTenth = kAbsent, pmDecTenth = kAbsent;  // mas/yr
    uint32_t tyc1 = 0, tyc2 = 0, tyc3 = 0;
    bool hasHip = false;
};

// ---- geometry -----------------------------------------------------------------------------

double toDeg(int64_t e8) { return static_cast<double>(e8) * kE8ToDeg; }

// The point at a distance and bearing from a centre, on the sphere.
void destination(double ra0, double dec0, double distDeg, double bearingDeg, double& ra, double& dec) {
    const double k = kDegToRad, d = distDeg * k, b = bearingDeg * k, p0 = dec0 * k;
    const double p = skyAsin(skySin(p0) * skyCos(d) + skyCos(p0) * skySin(d) * skyCos(b));
    const double l = samplemath::atan2(skySin(b) * skySin(d) * skyCos(p0), skyCos(d) - skySin(p0) * skySin(p));
    dec = p / k;
    ra = ra0 + l / k;
    while (ra < 0) ra += 360;
    while (ra >= 360) ra -= 360;
}

// The nearest 1e-8 deg, RA folded into [0, 360).
PositionE8 nearestE8(double raDeg, double decDeg) {
    int64_t raE8 = std::llround(raDeg * 1e8);
    if (raE8 >= kFullCircleE8) raE8 -= kFullCircleE8;
    if (raE8 < 0) raE8 += kFullCircleE8;
    return {raE8, std::clamp<int64_t>(std::llround(decDeg * 1e8), -kNinetyDegE8, kNinetyDegE8)};
}

// ---- values -------------------------------------------------------------------------------

// "-1.460" for -1460 units of 0.001: the text the file would hold, read by the converter's own
// parsers so that the binary32 is the one the conversion gives.
std::string decimalText(int32_t units, int decimals) {
    const int64_t scale = decimals == 3 ? 1000 : 10;
    const uint64_t magnitude = static_cast<uint64_t>(std::llabs(int64_t{units}));
    std::string fraction = numberText(magnitude % scale);
    fraction.insert(0, decimals - fraction.size(), '0');
    return (units < 0 ? "-" : "") + numberText(magnitude / scale) + "." + fraction;
}

float magnitudeValue(int32_t milli) {
    float value = absentValue();
    std::string ignored;
    if (milli != kAbsent) parseMagnitude(decimalText(milli, 3), value, ignored);
    return value;
}

float motionValue(int32_t tenths) {
    float value = absentValue();
    std::string ignored;
    if (tenths != kAbsent) parseProperMotionMasPerYear(decimalText(tenths, 1), value, ignored);
    return value;
}

int32_t milli(double magnitude) { return static_cast<int32_t>(std::lround(magnitude * 1000)); }

// Star counts rising as 10^(slope m) between two magnitudes.
int32_t risingMagnitudeMilli(Rng& rng, double brightest, double faintest, double slope) {
    const double span = samplemath::pow10(slope * (faintest - brightest)) - 1;
    return milli(brightest + samplemath::log(1 + rng.uniform() * span) / samplemath::kLn10 / slope);
}

int32_t btFromVt(int32_t vtMilli, Rng& rng) {
    const double colour = std::clamp(0.55 + 0.35 * rng.normal(), -0.25, 2.3);
    return vtMilli + milli(colour);
}

// A proper motion component: exponential around zero with the given scale, either sign.
int32_t motionTenth(Rng& rng, double scaleMasYr) {
    const double value = -scaleMasYr * samplemath::log(1.0 - rng.uniform());
    const int32_t tenths = static_cast<int32_t>(std::lround(std::min(value, 5000.0) * 10));
    return rng.uniform() < 0.5 ? -tenths : tenths;
}

// ---- identifiers --------------------------------------------------------------------------

uint64_t tycKey(uint32_t tyc1, uint32_t tyc2, uint32_t tyc3) {
    return (uint64_t{tyc1} * 100'000 + tyc2) * 10 + tyc3;
}

struct TycParts {
    uint32_t tyc1, tyc2, tyc3;
};

TycParts tycParts(const StarRecord& r) {
    auto part = [&](size_t offset, size_t length) {
        uint32_t value = 0;
        for (size_t i = offset; i < offset + length; ++i) value = value * 10 + static_cast<uint32_t>(r.tyc[i] - '0');
        return value;
    };
    return {part(0, 4), part(5, 5), part(11, 1)};
}

// The identifiers in use: the main catalogue's and those given so far.
struct TakenIdentifiers {
    std::vector<uint64_t> mainTyc;  // sorted
    std::set<uint64_t> supplementTyc;
    std::vector<uint32_t> regionTop;  // the largest TYC2 of each main region
    std::vector<bool> mainHip;

    explicit TakenIdentifiers(const std::vector<StarRecord>& mainRecords)
        : regionTop(10'000, 0), mainHip(kHipMax + 1, false) {
        mainTyc.reserve(mainRecords.size());
        for (const StarRecord& r : mainRecords) {
            const TycParts t = tycParts(r);
            mainTyc.push_back(tycKey(t.tyc1, t.tyc2, t.tyc3));
            regionTop[t.tyc1] = std::max(regionTop[t.tyc1], t.tyc2);
            if (r.hip > 0 && r.hip <= kHipMax) mainHip[r.hip] = true;
        }
        std::sort(mainTyc.begin(), mainTyc.end());
    }

    bool taken(uint64_t key) const {
        return std::binary_search(mainTyc.begin(), mainTyc.end(), key) || supplementTyc.count(key) != 0;
    }
};

// ---- the stars ----------------------------------------------------------------------------

struct Generator {
    const std::vector<StarRecord>& main;
    TakenIdentifiers taken;
    Rng rng{0x53757070315F6D76ull};  // "Suppl1_mv"

    const StarRecord& anchor() { return main[rng.below(main.size())]; }

    // A companion a few arcseconds from a main star, under its TYC1 and TYC2 with the next free
    // TYC3; false when the system has no TYC3 left.
    bool placeAsCompanion(const StarRecord& host, Draft& d) {
        const TycParts t = tycParts(host);
        uint32_t tyc3 = 2;
        while (tyc3 <= 9 && taken.taken(tycKey(t.tyc1, t.tyc2, tyc3))) ++tyc3;
        if (tyc3 > 9) return false;
        // One draw per statement: the order of a call's arguments is the compiler's choice.
        const double separationArcsec = rng.between(0.8, 20.0);
        const double bearingDeg = rng.between(0, 360);
        destination(toDeg(host.raE8), toDeg(host.decE8), separationArcsec / 3600, bearingDeg, d.raDeg, d.decDeg);
        d.tyc1 = t.tyc1;
        d.tyc2 = t.tyc2;
        d.tyc3 = tyc3;
        return true;
    }

    // A field star within 0.3 deg of a main star, under a free TYC2 of its region.
    void placeInField(const StarRecord& host, Draft& d) {
        const TycParts t = tycParts(host);
        const double distanceDeg = 0.3 * std::sqrt(rng.uniform());  // uniform over the disc
        const double bearingDeg = rng.between(0, 360);
        destination(toDeg(host.raE8), toDeg(host.decE8), distanceDeg, bearingDeg, d.raDeg, d.decDeg);
        d.tyc1 = t.tyc1;
        d.tyc3 = 1;
        do d.tyc2 = taken.regionTop[t.tyc1] + 1 + static_cast<uint32_t>(rng.below(2000));
        while (taken.taken(tycKey(d.tyc1, d.tyc2, d.tyc3)));
    }

    void drawMotion(Draft& d, double scaleMasYr) {
        d.pmRaTenth = motionTenth(rng, scaleMasYr);
        d.pmDecTenth = motionTenth(rng, scaleMasYr);
    }

    // A companion shares its host's motion, within a few mas/yr; a host without one gives none.
    void companionMotion(const StarRecord& host, Draft& d) {
        if (host.pmRa != host.pmRa) return;
        d.pmRaTenth = static_cast<int32_t>(std::lround(host.pmRa * 10.0)) + static_cast<int32_t>(rng.below(41)) - 20;
        d.pmDecTenth = static_cast<int32_t>(std::lround(host.pmDec * 10.0)) + static_cast<int32_t>(rng.below(41)) - 20;
    }

    Draft draw(Kind kind) {
        Draft d;
        const StarRecord& host = anchor();
        const bool companion = kind == Kind::HpCompanion || (kind == Kind::Tycho1 && rng.uniform() < 0.25);
        if (!(companion && placeAsCompanion(host, d))) placeInField(host, d);
        switch (kind) {
            case Kind::Hp:
                d.hpMilli = risingMagnitudeMilli(rng, kBrightestHpMilli / 1000.0, kFaintestBrightHpMilli / 1000.0, 0.4);
                d.hasHip = true;
                drawMotion(d, 40);
                break;
            case Kind::HpCompanion:
                d.hpMilli = milli(rng.between(6.0, 11.5));
                d.hasHip = true;
                companionMotion(host, d);
                if (d.pmRaTenth == kAbsent) drawMotion(d, 20);
                break;
            case Kind::HipparcosTycho:
                d.vtMilli = milli(rng.between(3.0, 10.0));
                d.btMilli = btFromVt(d.vtMilli, rng);
                d.hasHip = true;
                drawMotion(d, 30);
                break;
            case Kind::BrightTycho:
                d.vtMilli = milli(rng.between(2.5, 8.0));
                d.btMilli = btFromVt(d.vtMilli, rng);
                drawMotion(d, 20);
                break;
            case Kind::Tycho1: {
                d.vtMilli = risingMagnitudeMilli(rng, 7.0, 12.5, 0.3);
                d.btMilli = btFromVt(d.vtMilli, rng);
                const double oneMagnitude = rng.uniform();
                if (oneMagnitude < 0.06) d.vtMilli = kAbsent;
                else if (oneMagnitude < 0.12) d.btMilli = kAbsent;
                if (rng.uniform() >= 0.15) {
                    if (companion) companionMotion(host, d);
                    if (d.pmRaTenth == kAbsent) drawMotion(d, 15);
                }
                break;
            }
        }
        taken.supplementTyc.insert(tycKey(d.tyc1, d.tyc2, d.tyc3));
        return d;
    }
};

// The star as the conversion stores it: the J2000.0 position carried back to the file's
// J1991.25 integers and forward again.
SupplementStar toStar(const Draft& d, int32_t hip) {
    SupplementStar s;
    std::memset(&s, 0, sizeof s);
    StarRecord& r = s.record;
    r.bt = magnitudeValue(d.btMilli);
    r.vt = magnitudeValue(d.vtMilli);
    s.hp = magnitudeValue(d.hpMilli);
    r.pmRa = motionValue(d.pmRaTenth);
    r.pmDec = motionValue(d.pmDecTenth);
    PositionE8 at1991 = nearestE8(d.raDeg, d.decDeg);
    if (d.pmRaTenth != kAbsent) {
        const SkyPosition back = positionAtEpoch(d.raDeg, d.decDeg, r.pmRa, r.pmDec, -kSuppl1YearsToJ2000);
        at1991 = nearestE8(back.raDeg, back.decDeg);
    }
    const PositionE8 at2000 = carryToJ2000(at1991, r.pmRa, r.pmDec);
    r.raE8 = at2000.raE8;
    r.decE8 = at2000.decE8;
    writeTycField(r.tyc, d.tyc1, d.tyc2, d.tyc3);
    r.hip = hip;
    return s;
}

// The bright star in the richest cell of the main catalogue, the first if several share it:
// where the brightest of all goes, so that it shines in a crowded field of the Milky Way.
size_t brightestPlace(const std::vector<StarRecord>& mainRecords, const std::vector<Draft>& brightDrafts) {
    std::vector<uint32_t> mainPerCell(kCellCount, 0);
    for (const StarRecord& r : mainRecords) ++mainPerCell[cellOfPosition(r.raE8, r.decE8)];
    size_t best = 0;
    uint32_t bestCount = 0;
    for (size_t i = 0; i < brightDrafts.size(); ++i) {
        const PositionE8 at = nearestE8(brightDrafts[i].raDeg, brightDrafts[i].decDeg);
        const uint32_t count = mainPerCell[cellOfPosition(at.raE8, at.decE8)];
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

bool generateSampleSupplement(const std::vector<StarRecord>& mainRecords, std::vector<SupplementStar>& stars,
                              std::string& error) {
    if (mainRecords.empty()) {
        error = "the main catalogue is empty";
        return false;
    }
    Generator g{mainRecords, TakenIdentifiers(mainRecords)};

    std::vector<Draft> drafts;
    drafts.reserve(kSupplementRecordCount);
    for (int i = 0; i < kHpStars - kHpCompanions; ++i) drafts.push_back(g.draw(Kind::Hp));
    drafts[brightestPlace(mainRecords, drafts)].hpMilli = kBrightestHpMilli;
    for (int i = 0; i < kHpCompanions; ++i) drafts.push_back(g.draw(Kind::HpCompanion));
    for (int i = 0; i < kHipparcosTychoStars; ++i) drafts.push_back(g.draw(Kind::HipparcosTycho));
    for (int i = 0; i < kBrightTychoStars; ++i) drafts.push_back(g.draw(Kind::BrightTycho));
    for (int i = 0; i < kTycho1Stars; ++i) drafts.push_back(g.draw(Kind::Tycho1));

    // HIP numbers the main catalogue leaves free, spread over the stars in RA order.
    std::vector<int32_t> freeHip;
    for (int32_t h = 1; h <= kHipMax; ++h)
        if (!g.taken.mainHip[h]) freeHip.push_back(h);
    std::vector<size_t> withHip;
    for (size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].hasHip) withHip.push_back(i);
    if (freeHip.size() < withHip.size()) {
        error = "the main catalogue leaves " + numberText(freeHip.size()) + " HIP numbers free, " +
                numberText(withHip.size()) + " are wanted";
        return false;
    }
    std::sort(withHip.begin(), withHip.end(), [&](size_t a, size_t b) {
        if (drafts[a].raDeg != drafts[b].raDeg) return drafts[a].raDeg < drafts[b].raDeg;
        return a < b;
    });
    std::vector<int32_t> hipOf(drafts.size(), 0);
    for (size_t k = 0; k < withHip.size(); ++k) hipOf[withHip[k]] = freeHip[k * freeHip.size() / withHip.size()];

    stars.clear();
    stars.reserve(drafts.size());
    std::string line;
    for (size_t i = 0; i < drafts.size(); ++i) {
        stars.push_back(toStar(drafts[i], hipOf[i]));
        // Every star must have a line of the file that converts back to it.
        if (!formatSuppl1Line(stars.back(), line, error)) return false;
    }
    return true;
}
