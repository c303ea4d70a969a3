// Deterministic generator of the sample sky: a full-size catalogue shaped like the real one
// (dense along the Milky Way, sparse at the galactic poles) that reproduces every published
// figure of the real catalogue the program's examples rely on: counts, ranges, named stars,
// and the outcome of a set of reference cone searches.
//
// The sky is built in stages, each keeping what the earlier ones fixed:
//   1. stars per cell, with the groups of cells whose sums are fixed;
//   2. plain stars in every cell (position, magnitudes, proper motion);
//   3. the named stars and the extremes, each replacing a plain star of its cell;
//   4. double and triple systems, made of plain stars of one cell moved together;
//   5. reference cones: plain stars moved inside their cell, into or out of a cone, until
//      each cone holds its figure;
//   6. absent values, 7. brightness ranks inside the cells that fix record numbers,
//   8. Hipparcos numbers, 9. Tycho identifiers.
// Stars never change cell after stage 2, so the cell counts of stage 1 hold to the end.
//
// The bytes depend on this code alone: the randomness is integer arithmetic, sin, cos and asin
// are the search's own (search/sky_trig.h), exp, log and atan2 are tools/sample_sky_math.h's,
// and every sort is stable, so no math or sorting library's choices enter.
#include "tools/sample_sky.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>

#include "catalog/sky_cell.h"
#include "search/cone_search.h"
#include "tools/sample_sky_math.h"
#include "tools/splitmix64.h"

namespace {

// ---- randomness: splitmix64, so the sky is the same on every machine and library ----------

struct Rng {
    uint64_t state;
    uint64_t next() { return nextSplitMix64(state); }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    uint64_t below(uint64_t n) { return next() % n; }
    double normal() {  // Box-Muller
        double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * samplemath::log(1.0 - u)) * skyCos(6.283185307179586 * v);
    }
};

// ---- the working form of a star: integers in the catalogue's units ------------------------

constexpr int32_t kAbsent = INT32_MIN;

enum class Role : uint8_t {
    Plain,      // free to move inside its cell and to take any value
    Pinned,     // position or values fixed by a figure; identifier still generated
    Named,      // everything fixed, identifier included
    Companion,  // member of a system other than its primary
    Primary,    // component 1 of a system
};

struct Star {
    int64_t raE8 = 0, decE8 = 0;
    int32_t btMilli = kAbsent, vtMilli = kAbsent;      // magnitudes in 0.001 mag
    int32_t pmRaTenth = kAbsent, pmDecTenth = kAbsent;  // proper motions in 0.1 mas/yr
    uint16_t tyc1 = 0, tyc2 = 0;
    uint8_t tyc3 = 0;
    int32_t hip = 0;
    Role role = Role::Plain;
    bool hipDecided = false;    // hip set (or deliberately 0) by a figure
    bool named = false;         // identifier published: never renumbered
    int32_t primary = -1;       // for companions: the star whose identifier they extend
};

int32_t keyMilli(const Star& s) { return s.vtMilli != kAbsent ? s.vtMilli : s.btMilli; }

// ---- figures ------------------------------------------------------------------------------

constexpr uint32_t kTotal = kRecordCount;
constexpr int kCellMin = 29, kCellMax = 5457;
constexpr int64_t kRaMinE8 = 33'949, kRaMaxE8 = 35'999'988'138;
constexpr int64_t kDecMinE8 = -8'988'966'316, kDecMaxE8 = 8'983'233'298;
constexpr int32_t kBtMin = 2183, kBtMax = 16581, kVtMin = 1905, kVtMax = 15193;
constexpr int32_t kPmRaMin = -44180, kPmRaMax = 65442, kPmDecMin = -57743, kPmDecMax = 102773;
constexpr int kTriples = 155, kDoubles = 10'860 - 155, kIdenticalPairs = 6'541;
constexpr int kHipTriples = 10, kHipPairs = 2'899, kHipNumbers = 116'821, kHipMax = 120'404;
constexpr int kBtAbsent = 91, kBtAbsentNoPm = 17, kVtAbsent = 20, kPmAbsent = 109'445;
constexpr int kRegions = 9537, kTyc2Max = 12121;

// Record numbers the figures name.
constexpr uint32_t kRecordFainterTwin = 1'687'772, kRecordBrighterTwin = 1'687'695;
constexpr uint32_t kRecordNoVt = 6350;
constexpr uint32_t kDefaultConeCell = 22 * 72 + 11;  // RA 55-60, Dec 20-25
constexpr uint32_t kNoVtCell = 84;
constexpr int32_t kTwinVtMilli = 11211;  // VT of TYC 1800-1961-1, the brighter twin

// Margin kept between every star and the rim of every reference cone, so that a distance
// computed in another order (the search's centre enters its trigonometry differently) cannot
// move a star across it.
constexpr double kRimMarginDeg = 2e-5;

// ---- geometry -----------------------------------------------------------------------------

double toDeg(int64_t e8) { return static_cast<double>(e8) * kE8ToDeg; }
int64_t toE8(double deg) { return std::llround(deg * 1e8); }

double separationDeg(double ra0, double dec0, int64_t raE8, int64_t decE8) {
    ConeCentre c = makeConeCentre(ra0, dec0);
    return separationArcmin(coneHaversine(c, toDeg(raE8), toDeg(decE8))) / 60.0;
}

// The point at a distance and bearing from a centre, on the sphere.
void destination(double ra0, double dec0, double distDeg, double bearingDeg, double& ra, double& dec) {
    if (std::fabs(dec0) == 90.0) {  // every bearing from a pole is a meridian
        dec = dec0 > 0 ? 90.0 - distDeg : distDeg - 90.0;
        ra = std::fmod(bearingDeg + 360.0, 360.0);
        return;
    }
    const double k = kDegToRad, d = distDeg * k, b = bearingDeg * k, p0 = dec0 * k;
    const double p = skyAsin(skySin(p0) * skyCos(d) + skyCos(p0) * skySin(d) * skyCos(b));
    const double l = samplemath::atan2(skySin(b) * skySin(d) * skyCos(p0), skyCos(d) - skySin(p0) * skySin(p));
    dec = p / k;
    ra = std::fmod(ra0 + l / k + 720.0, 360.0);
}

// Galactic latitude and longitude of an equatorial position (J2000 pole and node).
void galactic(double raDeg, double decDeg, double& lDeg, double& bDeg) {
    const double k = kDegToRad, aG = 192.85948 * k, dG = 27.12825 * k, lNcp = 122.93192;
    const double a = raDeg * k, d = decDeg * k;
    const double sb = skySin(d) * skySin(dG) + skyCos(d) * skyCos(dG) * skyCos(a - aG);
    bDeg = skyAsin(sb) / k;
    const double y = skyCos(d) * skySin(a - aG);
    const double x = skySin(d) * skyCos(dG) - skyCos(d) * skySin(dG) * skyCos(a - aG);
    lDeg = std::fmod(lNcp - samplemath::atan2(y, x) / k + 720.0, 360.0);
}

// Stars per square degree: a floor everywhere, a disc of stars along the galactic plane,
// richest towards Carina.
double skyDensity(double raDeg, double decDeg) {
    double l, b;
    galactic(raDeg, decDeg, l, b);
    return 30.0 + 240.0 * samplemath::exp(-std::fabs(b) / 9.0) * (1.0 + 0.55 * skyCos((l - 290.0) * kDegToRad));
}

// Bounds of a cell with the margins that keep plain stars off its edges and inside the
// catalogue's extreme positions.
struct CellBox {
    int64_t raLo, raHi, decLo, decHi;
};

CellBox cellBox(uint32_t cell) {
    const int64_t margin = 50'000;  // 0.0005 deg
    const int64_t raLo = int64_t{cellRaBin(cell)} * kCellSizeE8, decLo = int64_t{cellBand(cell)} * kCellSizeE8 - kNinetyDegE8;
    CellBox box{raLo + margin, raLo + kCellSizeE8 - margin, decLo + margin, decLo + kCellSizeE8 - margin};
    box.raLo = std::max(box.raLo, kRaMinE8 + margin);
    box.raHi = std::min(box.raHi, kRaMaxE8 - margin);
    box.decLo = std::max(box.decLo, kDecMinE8 + margin);
    box.decHi = std::min(box.decHi, kDecMaxE8 - margin);
    return box;
}

// A point uniform in area inside the cell box.
void randomPointInCell(const CellBox& box, Rng& rng, int64_t& raE8, int64_t& decE8) {
    const double s0 = skySin(toDeg(box.decLo) * kDegToRad), s1 = skySin(toDeg(box.decHi) * kDegToRad);
    decE8 = std::clamp(toE8(skyAsin(rng.between(s0, s1)) / kDegToRad), box.decLo, box.decHi);
    raE8 = box.raLo + static_cast<int64_t>(rng.below(static_cast<uint64_t>(box.raHi - box.raLo + 1)));
}

bool insideBox(const CellBox& box, int64_t raE8, int64_t decE8) {
    return raE8 >= box.raLo && raE8 <= box.raHi && decE8 >= box.decLo && decE8 <= box.decHi;
}

// ---- magnitudes and motions ---------------------------------------------------------------

// Cumulative distribution of VT in 0.001 mag steps: star counts rising ~10^(0.33 m) until the
// survey thins out near magnitude 12.
struct MagnitudeTable {
    std::vector<double> cumulative;  // index i: VT = kVtMin + i
    MagnitudeTable() {
        cumulative.resize(kVtMax - kVtMin + 1);
        double sum = 0;
        for (int i = 0; i <= kVtMax - kVtMin; ++i) {
            const double m = (kVtMin + i) / 1000.0;
            sum += samplemath::pow10(0.33 * (m - 12.0)) / (1.0 + samplemath::exp((m - 11.9) / 0.45));
            cumulative[i] = sum;
        }
        for (double& c : cumulative) c /= sum;
    }
    int32_t draw(Rng& rng) const {
        const double u = rng.uniform();
        const size_t i = std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin();
        return kVtMin + static_cast<int32_t>(std::min(i, cumulative.size() - 1));
    }
    double fractionBelow(int32_t vtMilli) const { return cumulative[vtMilli - kVtMin]; }
};

int32_t btFromVt(int32_t vtMilli, Rng& rng) {
    const double colour = std::clamp(0.55 + 0.35 * rng.normal(), -0.25, 2.3);
    return std::clamp(vtMilli + static_cast<int32_t>(std::lround(colour * 1000)), kBtMin + 1, kBtMax - 1);
}

int32_t drawMotionTenth(Rng& rng, int32_t vtMilli, int32_t lo, int32_t hi) {
    const double scaleTenths = 55.0 + 400.0 * samplemath::exp(-(vtMilli - 6000) / 1500.0);
    const double magnitude = -scaleTenths * samplemath::log(1.0 - rng.uniform());
    const double signedValue = rng.uniform() < 0.5 ? -magnitude : magnitude;
    return std::clamp(static_cast<int32_t>(std::lround(signedValue)), lo + 1, hi - 1);
}

// ---- the sky under construction -----------------------------------------------------------

struct Sky {
    std::vector<uint32_t> start;  // start[c]..start[c+1]: the stars of cell c
    std::vector<Star> stars;
    Rng rng{0x4D616C766F72616Eull};  // "Malvoran"
    MagnitudeTable magnitudes;

    uint32_t count(uint32_t c) const { return start[c + 1] - start[c]; }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "malvoran-sample-sky: cannot honour the figures: %s\n", what);
    std::exit(1);
}

// A random plain star of a cell, which the caller turns into something else.
uint32_t claimPlain(Sky& sky, uint32_t cell) {
    for (int attempt = 0; attempt < 100000; ++attempt) {
        uint32_t i = sky.start[cell] + static_cast<uint32_t>(sky.rng.below(sky.count(cell)));
        if (sky.stars[i].role == Role::Plain) return i;
    }
    fail("no plain star left in a cell");
}

// ---- stage 1: stars per cell --------------------------------------------------------------

double cellWeight(uint32_t c) {
    // Mean density over a 4 x 4 grid of the cell, times its area in square degrees.
    const double decLo = cellBand(c) * 5.0 - 90.0, raLo = cellRaBin(c) * 5.0;
    double density = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) density += skyDensity(raLo + 1.25 * (i + 0.5), decLo + 1.25 * (j + 0.5));
    const double area = 5.0 * (skySin((decLo + 5) * kDegToRad) - skySin(decLo * kDegToRad)) / kDegToRad;
    return density / 16.0 * area;
}

// Spreads `sum` over the free cells of a group in proportion to their weights; fixed cells
// keep their counts.
void fillGroup(std::vector<int>& counts, const std::vector<double>& weight, const std::vector<uint32_t>& members,
               const std::vector<bool>& fixed, long sum) {
    long fixedSum = 0;
    double freeWeight = 0;
    std::vector<uint32_t> free;
    for (uint32_t c : members) {
        if (fixed[c]) fixedSum += counts[c];
        else { free.push_back(c); freeWeight += weight[c]; }
    }
    long left = sum - fixedSum, assigned = 0;
    for (uint32_t c : free) {
        counts[c] = std::clamp(static_cast<int>(std::lround(left * weight[c] / freeWeight)), kCellMin + 1, kCellMax - 1);
        assigned += counts[c];
    }
    // Settle the rounding one star at a time, largest cells first.
    std::stable_sort(free.begin(), free.end(), [&](uint32_t a, uint32_t b) { return counts[a] > counts[b]; });
    for (size_t i = 0, tries = 0; assigned != left; i = (i + 1) % free.size()) {
        if (++tries > 100'000'000) fail("a group of cells cannot hold its sum");
        int step = assigned < left ? 1 : -1;
        int next = counts[free[i]] + step;
        if (next <= kCellMin || next >= kCellMax) continue;
        counts[free[i]] = next;
        assigned += step;
    }
}

std::vector<int> cellCounts(const MagnitudeTable& magnitudes) {
    std::vector<double> weight(kCellCount);
    for (uint32_t c = 0; c < kCellCount; ++c) weight[c] = cellWeight(c);
    std::vector<int> counts(kCellCount, 0);
    std::vector<bool> fixed(kCellCount, false);
    auto fix = [&](uint32_t c, int n) { counts[c] = n; fixed[c] = true; };

    // Figures of the first and last index entries, and the two extremes.
    const int firstCells[] = {45, 62, 54, 56, 50};
    for (uint32_t c = 0; c < 5; ++c) fix(c, firstCells[c]);
    fix(2590, 51);
    fix(2591, 50);
    fix(2556, kCellMin);

    std::vector<uint32_t> southCap, northCap, all(kCellCount);
    std::iota(all.begin(), all.end(), 0u);
    for (uint32_t c = 0; c < 72; ++c) southCap.push_back(c);
    for (uint32_t c = 2520; c < 2592; ++c) northCap.push_back(c);
    const std::vector<uint32_t> defaultCone = coneCells(56.75, 24.12, 0.35);
    const std::vector<uint32_t> denseCone = coneCells(167.5, -60, 5);

    // The densest cell of the densest cone holds the largest count.
    uint32_t densest = *std::max_element(denseCone.begin(), denseCone.end(),
                                         [&](uint32_t a, uint32_t b) { return weight[a] < weight[b]; });
    fix(densest, kCellMax);

    fillGroup(counts, weight, southCap, fixed, 4275);  // a 5 deg cone at a pole = its cap band
    for (uint32_t c : southCap) fixed[c] = true;
    fillGroup(counts, weight, northCap, fixed, 3479);
    for (uint32_t c : northCap) fixed[c] = true;
    fillGroup(counts, weight, defaultCone, fixed, 3886);
    for (uint32_t c : defaultCone) fixed[c] = true;
    fillGroup(counts, weight, denseCone, fixed, 73022);
    for (uint32_t c : denseCone) fixed[c] = true;

    // Cell 84 holds record 6350 (no VT, BT 12.764) where its magnitude falls among the
    // cell's stars; cells 72 to 83 are sized so that the cell starts at the right record.
    const double starsPerWeight = kTotal / std::accumulate(weight.begin(), weight.end(), 0.0);
    fix(kNoVtCell, static_cast<int>(std::lround(weight[kNoVtCell] * starsPerWeight)));
    const uint32_t noVtRank = static_cast<uint32_t>(std::lround(counts[kNoVtCell] * magnitudes.fractionBelow(12764)));
    std::vector<uint32_t> band1Start;
    for (uint32_t c = 72; c < kNoVtCell; ++c) band1Start.push_back(c);
    fillGroup(counts, weight, band1Start, fixed, static_cast<long>(kRecordNoVt - noVtRank) - 4275);
    for (uint32_t c : band1Start) fixed[c] = true;

    // Everything else shares what is left.
    std::vector<uint32_t> rest;
    for (uint32_t c = 0; c < kCellCount; ++c)
        if (!fixed[c]) rest.push_back(c);
    fillGroup(counts, weight, all, fixed, kTotal);

    // Shift stars from free cells after the default cone's cell to free cells before it, so
    // that its brighter twin lands on its record number at a rank matching its magnitude.
    const uint32_t twinRank =
        static_cast<uint32_t>(std::lround(counts[kDefaultConeCell] * magnitudes.fractionBelow(kTwinVtMilli)));
    long before = std::accumulate(counts.begin(), counts.begin() + kDefaultConeCell, 0L);
    long shift = static_cast<long>(kRecordBrighterTwin - twinRank) - before;
    std::vector<uint32_t> lower, upper;
    for (uint32_t c : rest) (c < kDefaultConeCell ? lower : upper).push_back(c);
    Rng rng{7};
    while (shift != 0) {
        uint32_t a = lower[rng.below(lower.size())], b = upper[rng.below(upper.size())];
        int step = shift > 0 ? 1 : -1;
        if (counts[a] + step <= kCellMin || counts[a] + step >= kCellMax) continue;
        if (counts[b] - step <= kCellMin || counts[b] - step >= kCellMax) continue;
        counts[a] += step;
        counts[b] -= step;
        shift -= step;
    }
    return counts;
}

// ---- stage 2: plain stars -----------------------------------------------------------------

void plainStar(Sky& sky, uint32_t cell, Star& s) {
    randomPointInCell(cellBox(cell), sky.rng, s.raE8, s.decE8);
    s.vtMilli = sky.magnitudes.draw(sky.rng);
    s.btMilli = btFromVt(s.vtMilli, sky.rng);
    s.pmRaTenth = drawMotionTenth(sky.rng, s.vtMilli, kPmRaMin, kPmRaMax);
    s.pmDecTenth = drawMotionTenth(sky.rng, s.vtMilli, kPmDecMin, kPmDecMax);
}

// ---- stage 3: named stars and extremes ----------------------------------------------------

struct NamedStar {
    const char* tyc;  // "TYC1-TYC2-TYC3"
    double raDeg, decDeg;
    int32_t btMilli, vtMilli, pmRaTenth, pmDecTenth, hip;
};

// Stars whose values are published; "no value" marks use kAbsent, hip -1 means "not fixed".
constexpr int32_t A = kAbsent;
const NamedStar kNamedStars[] = {
    {"9502-209-1", 3.14142312, -88.36287286, 7283, 7213, 143, 20, 1007},
    {"9502-41-1", 5.71834520, -86.42713390, 11342, 10986, 32, -51, 0},
    {"9502-136-1", 8.20419883, -85.91052214, 11640, 10986, -118, 64, 0},
    {"9502-246-1", 5.89144091, -88.34930838, 13651, 12249, -14, -89, 0},
    {"1-8-1", 2.31750494, 2.23184345, 12146, 12146, -163, -90, 0},
    {"9498-462-1", 40.01825567, -84.02215871, 11920, 11354, 47, 12, 0},
    {"9372-1058-1", 300.27730016, -79.06614203, 12417, A, 146, 190, 0},
    {"9227-1028-1", 250.61352830, -71.02284437, A, 11796, A, A, 0},
    {"290-1109-1", 9.80523651, -0.00000451, 11218, 10677, -219, -210, 0},
    {"9516-693-1", 189.392945, -85.71936120, 12830, 12012, 81, -33, 0},
    {"9494-603-1", 9.461135, -84.21907731, 11475, 10906, -25, 18, 0},
    {"7903-490-1", 233.71620943, -40.328125, 12051, 11472, -67, -41, 0},
    {"4313-769-1", 45.484375, 68.91345126, 10811, 10302, 88, -130, 0},
    {"9494-1278-1", 11.20734168, -84.62190082, 11730, 10233, A, A, 0},
    {"9325-1020-1", 314.58123077, -78.20351190, 8902, 8513, 213, -95, 103542},
    {"9325-1020-2", 314.58160245, -78.20310023, 10477, 9931, 198, -88, 103542},
    {"9325-1020-3", 314.58080113, -78.20402975, 11315, 10702, 205, -102, 103542},
};

struct TycNumbers {
    uint16_t tyc1, tyc2;
    uint8_t tyc3;
};

TycNumbers parseTycText(const char* text) {
    unsigned a = 0, b = 0, c = 0;
    const char* p = text;
    auto read = [&](unsigned& v) {
        auto r = std::from_chars(p, p + 16, v);
        p = r.ptr + 1;  // skip the hyphen
    };
    read(a);
    read(b);
    read(c);
    return {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint8_t>(c)};
}

uint32_t placeNamed(Sky& sky, const NamedStar& named, int64_t raE8, int64_t decE8) {
    const uint32_t i = claimPlain(sky, cellOfPosition(raE8, decE8));
    Star& s = sky.stars[i];
    s.raE8 = raE8;
    s.decE8 = decE8;
    s.btMilli = named.btMilli;
    s.vtMilli = named.vtMilli;
    s.pmRaTenth = named.pmRaTenth;
    s.pmDecTenth = named.pmDecTenth;
    s.hip = named.hip;
    s.hipDecided = true;
    const TycNumbers t = parseTycText(named.tyc);
    s.tyc1 = t.tyc1;
    s.tyc2 = t.tyc2;
    s.tyc3 = t.tyc3;
    s.role = Role::Named;
    s.named = true;
    return i;
}

// A position at a chosen distance from a centre, checked to give that distance to 3 decimals
// of an arcminute with the search's own arithmetic.
void positionAtSeparation(double ra0, double dec0, double arcmin, double bearingDeg, int64_t& raE8, int64_t& decE8) {
    double ra, dec;
    destination(ra0, dec0, arcmin / 60.0, bearingDeg, ra, dec);
    raE8 = toE8(ra);
    decE8 = toE8(dec);
    const double got = separationDeg(ra0, dec0, raE8, decE8) * 60.0;
    if (std::fabs(got - arcmin) > 0.0002) fail("a named separation");
}

struct Placed {
    uint32_t recordZero, pleiadesNearest, twinBright, twinFaint;
    uint32_t cellOneTies[2];
    uint32_t tripleHip[3];
};

Placed placeNamedStars(Sky& sky) {
    Placed placed{};
    uint32_t index[std::size(kNamedStars)];
    for (size_t k = 0; k < std::size(kNamedStars); ++k) {
        const NamedStar& n = kNamedStars[k];
        index[k] = placeNamed(sky, n, toE8(n.raDeg), toE8(n.decDeg));
    }
    placed.recordZero = index[0];
    placed.cellOneTies[0] = index[1];
    placed.cellOneTies[1] = index[2];
    placed.tripleHip[0] = index[14];
    placed.tripleHip[1] = index[15];
    placed.tripleHip[2] = index[16];
    // The triple shares an identifier root: companions point at component 1.
    for (int k = 1; k < 3; ++k) {
        sky.stars[index[14 + k]].role = Role::Companion;
        sky.stars[index[14 + k]].primary = static_cast<int32_t>(index[14]);
    }
    sky.stars[index[14]].role = Role::Primary;

    // Around the start-up search centre: the nearest star and the twins with one position.
    int64_t ra, dec;
    positionAtSeparation(56.75, 24.12, 3.8132, 212.0, ra, dec);
    placed.pleiadesNearest = placeNamed(sky, {"1800-2222-1", 0, 0, 11093, 10512, 214, -452, 0}, ra, dec);
    positionAtSeparation(56.75, 24.12, 10.8781, 61.0, ra, dec);
    placed.twinBright = placeNamed(sky, {"1800-1961-1", 0, 0, 11790, kTwinVtMilli, 187, -441, 0}, ra, dec);
    placed.twinFaint = placeNamed(sky, {"1800-1961-2", 0, 0, 12010, 11533, 187, -441, 0}, ra, dec);
    sky.stars[placed.twinBright].role = Role::Primary;
    sky.stars[placed.twinFaint].role = Role::Companion;
    sky.stars[placed.twinFaint].primary = static_cast<int32_t>(placed.twinBright);
    return placed;
}

// The four stars at the ends of the position ranges keep the values they were drawn with.
void placeExtremePositions(Sky& sky) {
    const int64_t positions[][2] = {{kRaMinE8, toE8(41.3705216)},
                                    {kRaMaxE8, toE8(-33.70215531)},
                                    {toE8(201.72630918), kDecMinE8},
                                    {toE8(141.23307714), kDecMaxE8}};
    for (const auto& at : positions) {
        Star& s = sky.stars[claimPlain(sky, cellOfPosition(at[0], at[1]))];
        s.role = Role::Pinned;
        s.raE8 = at[0];
        s.decE8 = at[1];
    }
}

// Values at the ends of their ranges, on plain stars of cells that fix no record number.
void placeValueExtremes(Sky& sky, const std::vector<bool>& rankCell) {
    auto anyPlain = [&]() -> Star& {
        for (;;) {
            uint32_t c = static_cast<uint32_t>(sky.rng.below(kCellCount));
            if (rankCell[c] || cellBand(c) == 0 || cellBand(c) == 35) continue;
            Star& s = sky.stars[claimPlain(sky, c)];
            s.role = Role::Pinned;
            return s;
        }
    };
    Star& brightest = anyPlain();
    brightest.vtMilli = kVtMin;
    brightest.btMilli = kBtMin;
    Star& faintBt = anyPlain();
    faintBt.btMilli = kBtMax;
    faintBt.vtMilli = 14987;
    Star& faintVt = anyPlain();
    faintVt.vtMilli = kVtMax;
    faintVt.btMilli = 16204;
    anyPlain().pmRaTenth = kPmRaMin;
    anyPlain().pmRaTenth = kPmRaMax;
    anyPlain().pmDecTenth = kPmDecMin;
    anyPlain().pmDecTenth = kPmDecMax;
}

// ---- reference cones ----------------------------------------------------------------------

struct Zone {
    double raDeg, decDeg, radiusDeg;
    int target;
    int raBinOnly;  // -1: all cells; otherwise only stars of cells in this RA bin count
};

// Innermost first: each zone is settled while the zones inside it are already right.
const Zone kZones[] = {
    {3.14142312, -88.36287286, 0.01, 1, -1},           // record 0 alone
    {3.14142312, -88.36287286, 4.85 / 60, 2, -1},      // then TYC 9502-246-1 at 4.802'
    {3.14142312, -88.36287286, 0.25, 13, -1},
    {56.75, 24.12, 4.0 / 60, 1, -1},                   // TYC 1800-2222-1 nearest, 3.813'
    {56.75, 24.12, 10.85 / 60, 6, -1},                 // five more before the twins
    {56.75, 24.12, 10.9 / 60, 8, -1},                  // the twins, 7th and 8th, at 10.878'
    {56.75, 24.12, 0.35, 17, -1},
    {359.9, 10, 0.5, 7, 0},                            // 7 east of RA 0
    {359.9, 10, 0.5, 15, 71},                          // 15 west of it
    {0, 90, 1, 121, -1},
    {0, 0, 5, 2094, -1},
    {157.5, -57.5, 5, 22952, -1},
};

double zoneSeparationDeg(const Zone& z, const Star& s) { return separationDeg(z.raDeg, z.decDeg, s.raE8, s.decE8); }

bool nearAnyZone(const Star& s, double extraDeg) {
    for (const Zone& z : kZones)
        if (zoneSeparationDeg(z, s) <= z.radiusDeg + extraDeg) return true;
    return false;
}

// True when the star keeps clear of every zone rim and lies in no zone but `self` and the
// zones of the same centre around it, which are settled later.
bool placeableFor(const Star& s, const Zone& self) {
    for (const Zone& z : kZones) {
        const double d = zoneSeparationDeg(z, s);
        if (std::fabs(d - z.radiusDeg) < kRimMarginDeg) return false;
        const bool sameCentre = z.raDeg == self.raDeg && z.decDeg == self.decDeg;
        if (sameCentre && z.radiusDeg >= self.radiusDeg) continue;
        if (d < z.radiusDeg) return false;
    }
    return true;
}

bool countsFor(const Zone& z, uint32_t cell) { return z.raBinOnly < 0 || cellRaBin(cell) == static_cast<uint32_t>(z.raBinOnly); }

void settleZone(Sky& sky, const Zone& z) {
    const std::vector<uint32_t> cells = coneCells(z.raDeg, z.decDeg, z.radiusDeg);
    std::vector<uint32_t> inside, outsideMovable;
    int count = 0;
    for (uint32_t c : cells) {
        if (!countsFor(z, c)) continue;
        for (uint32_t i = sky.start[c]; i < sky.start[c + 1]; ++i) {
            const Star& s = sky.stars[i];
            const bool in = zoneSeparationDeg(z, s) <= z.radiusDeg;
            count += in;
            if (s.role != Role::Plain) continue;
            if (in && placeableFor(s, z)) inside.push_back(i);
            if (!in && !nearAnyZone(s, kRimMarginDeg)) outsideMovable.push_back(i);
        }
    }
    // Move stars out of, or into, the zone inside their own cell.
    auto relocate = [&](uint32_t i, bool intoZone) {
        Star& s = sky.stars[i];
        const uint32_t cell = cellOfPosition(s.raE8, s.decE8);
        const CellBox box = cellBox(cell);
        Star trial = s;
        for (int attempt = 0; attempt < 5000; ++attempt) {
            if (intoZone) {
                // Drawn one after the other: the order in which a call's arguments are
                // evaluated is the compiler's choice.
                const double bearingDeg = sky.rng.between(0, 360);
                const double distanceDeg = z.radiusDeg * std::sqrt(sky.rng.uniform());
                double ra, dec;
                destination(z.raDeg, z.decDeg, distanceDeg, bearingDeg, ra, dec);
                trial.raE8 = toE8(ra);
                trial.decE8 = toE8(dec);
                if (!insideBox(box, trial.raE8, trial.decE8)) continue;
                if (zoneSeparationDeg(z, trial) <= z.radiusDeg && placeableFor(trial, z)) {
                    s = trial;
                    return true;
                }
            } else {
                randomPointInCell(box, sky.rng, trial.raE8, trial.decE8);
                if (!nearAnyZone(trial, kRimMarginDeg)) {
                    s = trial;
                    return true;
                }
            }
        }
        return false;
    };
    auto shuffle = [&](std::vector<uint32_t>& v) {
        for (size_t k = v.size(); k > 1; --k) std::swap(v[k - 1], v[sky.rng.below(k)]);
    };
    shuffle(inside);
    shuffle(outsideMovable);
    for (size_t next = 0; count > z.target; ++next) {
        if (next == inside.size()) fail("too many stars fixed inside a reference cone");
        if (relocate(inside[next], false)) --count;
    }
    for (size_t next = 0; count < z.target; ++next) {
        if (next == outsideMovable.size()) fail("too few stars near a reference cone");
        if (relocate(outsideMovable[next], true)) ++count;
    }
}

// ---- stage 4: systems of two or three stars -----------------------------------------------

void makeSystems(Sky& sky, const std::vector<bool>& quietCell) {
    int triples = kTriples - 1, doubles = kDoubles - 1, identical = kIdenticalPairs - 1;  // named ones exist
    while (triples + doubles > 0) {
        const uint32_t i = static_cast<uint32_t>(sky.rng.below(sky.stars.size()));
        Star& p = sky.stars[i];
        if (p.role != Role::Plain) continue;
        const uint32_t cell = cellOfPosition(p.raE8, p.decE8);
        if (quietCell[cell] || nearAnyZone(p, 0.02)) continue;
        const int members = triples > 0 ? 3 : 2;
        const CellBox box = cellBox(cell);
        // A primary too near its cell's edge for a companion 20" away stays single.
        const int64_t reach = 600'000;  // 0.006 deg
        if (p.raE8 - reach < box.raLo || p.raE8 + reach > box.raHi || p.decE8 - reach < box.decLo ||
            p.decE8 + reach > box.decHi)
            continue;
        std::vector<uint32_t> companions;
        for (int attempt = 0; attempt < 1000 && static_cast<int>(companions.size()) < members - 1; ++attempt) {
            uint32_t j = sky.start[cell] + static_cast<uint32_t>(sky.rng.below(sky.count(cell)));
            if (j != i && sky.stars[j].role == Role::Plain &&
                std::find(companions.begin(), companions.end(), j) == companions.end())
                companions.push_back(j);
        }
        if (static_cast<int>(companions.size()) < members - 1) continue;
        p.role = Role::Primary;
        const bool sharePosition = members == 2 && identical > 0 && sky.rng.uniform() < 0.66;
        for (uint32_t j : companions) {
            Star& c = sky.stars[j];
            c.role = Role::Companion;
            c.primary = static_cast<int32_t>(i);
            if (sharePosition) {
                c.raE8 = p.raE8;
                c.decE8 = p.decE8;
            } else {
                const double cosDec = std::max(skyCos(toDeg(p.decE8) * kDegToRad), 0.05);
                // Up to about 18" away in each direction.
                c.raE8 = std::clamp(p.raE8 + static_cast<int64_t>(sky.rng.between(-1, 1) * 500'000 / cosDec), box.raLo, box.raHi);
                c.decE8 = std::clamp(p.decE8 + static_cast<int64_t>(sky.rng.between(-1, 1) * 500'000), box.decLo, box.decHi);
                if (c.raE8 == p.raE8 && c.decE8 == p.decE8) c.decE8 += 1000;
            }
            c.vtMilli = std::min(p.vtMilli + static_cast<int32_t>(sky.rng.between(300, 2500)), kVtMax - 1);
            c.btMilli = btFromVt(c.vtMilli, sky.rng);
            c.pmRaTenth = p.pmRaTenth;
            c.pmDecTenth = p.pmDecTenth;
        }
        if (sharePosition) --identical;
        members == 3 ? --triples : --doubles;
    }
    if (identical > 0) fail("not enough double stars for the shared positions");
}

// ---- stage 6: absent values ---------------------------------------------------------------

void markAbsentValues(Sky& sky, const std::vector<bool>& rankCell) {
    auto pick = [&](auto accept) -> Star& {
        for (;;) {
            Star& s = sky.stars[sky.rng.below(sky.stars.size())];
            if (s.role != Role::Plain || rankCell[cellOfPosition(s.raE8, s.decE8)]) continue;
            if (accept(s)) return s;
        }
    };
    auto faintWithAll = [](const Star& s) {
        return s.vtMilli > 9000 && s.btMilli != kAbsent && s.vtMilli != kAbsent && s.pmRaTenth != kAbsent;
    };
    // One of each kind is named: TYC 9227-1028-1 (no BT, no motion), TYC 9372-1058-1 (no VT),
    // TYC 9494-1278-1 (no motion); record 6350 (no VT) is placed with the brightness ranks.
    for (int k = 0; k < kBtAbsent - 1; ++k) {
        Star& s = pick(faintWithAll);
        s.btMilli = kAbsent;
        if (k < kBtAbsentNoPm - 1) s.pmRaTenth = s.pmDecTenth = kAbsent;
    }
    for (int k = 0; k < kVtAbsent - 2; ++k) {
        Star& s = pick(faintWithAll);
        s.vtMilli = kAbsent;
    }
    const int pmAbsentSoFar = static_cast<int>(std::count_if(sky.stars.begin(), sky.stars.end(),
        [](const Star& s) { return s.pmRaTenth == kAbsent; }));
    for (int k = pmAbsentSoFar; k < kPmAbsent; ++k) {
        Star& s = pick([](const Star& s) {
            return s.pmRaTenth != kAbsent && s.btMilli != kAbsent && s.vtMilli != kAbsent && s.vtMilli > 10500;
        });
        s.pmRaTenth = s.pmDecTenth = kAbsent;
    }
}

// ---- stage 7: brightness ranks in the cells that place record numbers ---------------------

struct RankPin {
    uint32_t star;
    uint32_t rank;  // position inside the cell
};

// Gives the cell's other stars magnitudes such that each pinned star takes its rank. Pins
// come in catalogue order (key, then identifier); the stars that must keep their key (named
// or pinned) have to fit the gaps as they are.
void fixRanks(Sky& sky, uint32_t cell, const std::vector<RankPin>& pins) {
    const uint32_t n = sky.count(cell);
    std::vector<int32_t> lo, hi;  // open key bounds of each gap
    std::vector<uint32_t> need;
    int32_t previousKey = kVtMin - 1;
    uint32_t previousRank = 0;
    bool first = true;
    for (const RankPin& pin : pins) {
        const int32_t key = keyMilli(sky.stars[pin.star]);
        lo.push_back(previousKey);
        hi.push_back(key);
        need.push_back(first ? pin.rank : pin.rank - previousRank - 1);
        previousKey = key;
        previousRank = pin.rank;
        first = false;
    }
    lo.push_back(previousKey);
    hi.push_back(kBtMax + 1);
    need.push_back(n - 1 - previousRank);

    std::vector<uint32_t> movable;
    std::vector<uint32_t> fixedIn(need.size(), 0);
    for (uint32_t i = sky.start[cell]; i < sky.start[cell + 1]; ++i) {
        bool pinned = std::any_of(pins.begin(), pins.end(), [&](const RankPin& p) { return p.star == i; });
        if (pinned) continue;
        const Star& s = sky.stars[i];
        if (s.role == Role::Plain) {
            movable.push_back(i);
            continue;
        }
        const int32_t key = keyMilli(s);
        size_t g = 0;
        while (g + 1 < need.size() && key >= hi[g]) ++g;
        if (key == hi[g] || key == lo[g]) fail("a fixed star ties with a ranked one");
        ++fixedIn[g];
    }
    std::stable_sort(movable.begin(), movable.end(), [&](uint32_t a, uint32_t b) { return keyMilli(sky.stars[a]) < keyMilli(sky.stars[b]); });
    size_t next = 0;
    for (size_t g = 0; g < need.size(); ++g) {
        if (fixedIn[g] > need[g]) fail("a fixed star falls in the wrong brightness gap");
        for (uint32_t k = 0; k < need[g] - fixedIn[g]; ++k) {
            Star& s = sky.stars[movable.at(next++)];
            int32_t key = keyMilli(s);
            if (key > lo[g] && key < hi[g]) continue;
            const int32_t cap = s.vtMilli != kAbsent ? kVtMax - 1 : kBtMax - 1;
            // Open gaps at either end take magnitudes within 2.5 mag of their one bound.
            const bool firstGap = g == 0, lastGap = g + 1 == need.size();
            const int32_t low = firstGap ? std::max(kVtMin, hi[g] - 2500) : lo[g] + 1;
            const int32_t high = std::min(lastGap ? lo[g] + 2500 : hi[g] - 1, cap);
            if (low > high) fail("no room for a magnitude in a brightness gap");
            key = low + static_cast<int32_t>(sky.rng.below(static_cast<uint64_t>(high - low + 1)));
            const int32_t colour = s.btMilli != kAbsent && s.vtMilli != kAbsent ? s.btMilli - s.vtMilli : 500;
            if (s.vtMilli != kAbsent) {
                s.vtMilli = key;
                if (s.btMilli != kAbsent) s.btMilli = std::clamp(key + colour, kBtMin + 1, kBtMax - 1);
            } else {
                s.btMilli = key;
            }
        }
    }
}

// ---- stage 8: Hipparcos numbers -----------------------------------------------------------

void assignHipparcos(Sky& sky, uint32_t recordZero, uint32_t tripleHipPrimary) {
    // Groups of stars sharing one number: HIP triples and pairs are systems, the rest single
    // bright stars. Each group is named by its first star.
    std::vector<std::vector<uint32_t>> systems(sky.stars.size());
    for (uint32_t i = 0; i < sky.stars.size(); ++i)
        if (sky.stars[i].role == Role::Companion) systems[sky.stars[i].primary].push_back(i);

    std::vector<uint32_t> byBrightness;
    for (uint32_t i = 0; i < sky.stars.size(); ++i) {
        const Star& s = sky.stars[i];
        if (s.role == Role::Plain || s.role == Role::Primary || s.role == Role::Pinned) byBrightness.push_back(i);
    }
    std::stable_sort(byBrightness.begin(), byBrightness.end(), [&](uint32_t a, uint32_t b) {
        return keyMilli(sky.stars[a]) < keyMilli(sky.stars[b]);
    });

    std::vector<std::vector<uint32_t>> groups;
    groups.push_back({recordZero});
    groups.push_back({tripleHipPrimary});
    for (uint32_t c : systems[tripleHipPrimary]) groups.back().push_back(c);
    std::vector<bool> chosen(sky.stars.size(), false);
    // Shared numbers go to the brightest systems of each size, single numbers to the
    // brightest remaining stars.
    auto take = [&](size_t members, int wanted) {
        for (uint32_t i : byBrightness) {
            if (wanted == 0) break;
            if (chosen[i] || sky.stars[i].hipDecided || (members > 0 && systems[i].size() + 1 != members)) continue;
            chosen[i] = true;
            groups.push_back({i});
            if (members > 1)
                for (uint32_t c : systems[i]) groups.back().push_back(c);
            --wanted;
        }
        if (wanted > 0) fail("not enough bright stars for the Hipparcos numbers");
    };
    take(3, kHipTriples - 1);
    take(2, kHipPairs);
    take(0, kHipNumbers - kHipTriples - kHipPairs - 1);

    // Numbers in right-ascension order, as the Hipparcos catalogue runs, with 3,583 gaps.
    std::vector<int32_t> numbers;
    std::set<int32_t> gaps;
    while (static_cast<int>(gaps.size()) < kHipMax - kHipNumbers) {
        int32_t g = 2 + static_cast<int32_t>(sky.rng.below(kHipMax - 2));
        if (g != 1007 && g != 103542) gaps.insert(g);
    }
    for (int32_t h = 1; h <= kHipMax; ++h)
        if (!gaps.count(h)) numbers.push_back(h);
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return sky.stars[a[0]].raE8 < sky.stars[b[0]].raE8;
    });
    std::vector<int32_t> assigned(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) assigned[g] = numbers[g];
    // The two published numbers go to their stars; the holders take the others' numbers.
    auto give = [&](uint32_t star, int32_t number) {
        size_t holder = std::find(assigned.begin(), assigned.end(), number) - assigned.begin();
        size_t own = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g[0] == star; }) - groups.begin();
        std::swap(assigned[holder], assigned[own]);
    };
    give(recordZero, 1007);
    give(tripleHipPrimary, 103542);
    for (size_t g = 0; g < groups.size(); ++g)
        for (uint32_t i : groups[g]) sky.stars[i].hip = assigned[g];
}

// ---- stage 9: Tycho identifiers -----------------------------------------------------------

// Regions are numbered from the equator north, then from the equator south, cell by cell in
// right ascension, each holding a few hundred stars; running numbers grow with declination.
void assignTychoIdentifiers(Sky& sky) {
    std::set<uint32_t> taken;  // tyc1 << 16 | tyc2 of the named stars, and 1-1
    for (const Star& s : sky.stars)
        if (s.named) taken.insert(uint32_t{s.tyc1} << 16 | s.tyc2);
    taken.insert(1u << 16 | 1u);

    std::vector<uint32_t> order;
    for (uint32_t band = 18; band < 36; ++band)
        for (uint32_t bin = 0; bin < 72; ++bin) order.push_back(band * 72 + bin);
    for (uint32_t band = 18; band-- > 0;)
        for (uint32_t bin = 0; bin < 72; ++bin) order.push_back(band * 72 + bin);

    std::vector<std::vector<uint32_t>> roots(kCellCount);  // component-1 stars needing numbers
    size_t rootCount = 0;
    for (uint32_t c = 0; c < kCellCount; ++c)
        for (uint32_t i = sky.start[c]; i < sky.start[c + 1]; ++i)
            if (!sky.stars[i].named && sky.stars[i].role != Role::Companion) {
                roots[c].push_back(i);
                ++rootCount;
            }
    // Regions per cell in proportion to its stars, at least one, summing to the last region.
    std::vector<int> regions(kCellCount);
    int total = 0;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        regions[c] = std::max(1, static_cast<int>(std::floor(double(roots[c].size()) * kRegions / rootCount)));
        total += regions[c];
    }
    if (total > kRegions) fail("more cells than regions");
    for (size_t k = 0; total < kRegions; k = (k + 1) % kCellCount)
        if (static_cast<size_t>(regions[order[k]]) < roots[order[k]].size() / 40) ++regions[order[k]], ++total;

    uint16_t region = 1;
    for (uint32_t c : order) {
        std::vector<uint32_t>& members = roots[c];
        std::stable_sort(members.begin(), members.end(), [&](uint32_t a, uint32_t b) { return sky.stars[a].raE8 < sky.stars[b].raE8; });
        const size_t per = members.size() / regions[c];
        for (int r = 0; r < regions[c]; ++r, ++region) {
            const size_t from = r * per, to = r + 1 == regions[c] ? members.size() : from + per;
            std::stable_sort(members.begin() + from, members.begin() + to,
                      [&](uint32_t a, uint32_t b) { return sky.stars[a].decE8 < sky.stars[b].decE8; });
            uint32_t running = 0;
            for (size_t k = from; k < to; ++k) {
                running += 1 + (sky.rng.uniform() < 0.3 ? static_cast<uint32_t>(sky.rng.below(4)) : 0);
                while (taken.count(uint32_t{region} << 16 | running)) ++running;
                Star& s = sky.stars[members[k]];
                s.tyc1 = region;
                s.tyc2 = static_cast<uint16_t>(running);
                s.tyc3 = 1;
            }
        }
    }
    if (region - 1 != kRegions) fail("region numbering");
    // One running number at the top of the range, as the catalogue's largest.
    for (uint32_t i = 0;; ++i) {
        Star& s = sky.stars[i];
        if (s.role == Role::Plain && s.tyc1 > 100) {
            s.tyc2 = kTyc2Max;
            break;
        }
    }
    for (Star& s : sky.stars) {
        if (s.role != Role::Companion || s.named) continue;
        const Star& p = sky.stars[s.primary];
        s.tyc1 = p.tyc1;
        s.tyc2 = p.tyc2;
    }
    // Component numbers of generated systems follow brightness.
    std::vector<std::vector<uint32_t>> companionsOf(sky.stars.size());
    for (uint32_t i = 0; i < sky.stars.size(); ++i)
        if (sky.stars[i].role == Role::Companion && !sky.stars[i].named) companionsOf[sky.stars[i].primary].push_back(i);
    for (auto& list : companionsOf) {
        std::stable_sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) { return keyMilli(sky.stars[a]) < keyMilli(sky.stars[b]); });
        for (size_t k = 0; k < list.size(); ++k) sky.stars[list[k]].tyc3 = static_cast<uint8_t>(2 + k);
    }
}

// ---- output -------------------------------------------------------------------------------

// The binary32 nearest to a whole number of units of 10^-decimals, read from its decimal
// text so that the rounding is done once, correctly.
float nearestFloat(int32_t units, int decimals) {
    if (units == kAbsent) return absentValue();
    char text[32];
    const int64_t scale = decimals == 3 ? 1000 : 10;
    const int64_t whole = std::llabs(int64_t{units}) / scale, part = std::llabs(int64_t{units}) % scale;
    int length = std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "", static_cast<long long>(whole),
                               decimals, static_cast<long long>(part));
    float value = 0;
    std::from_chars(text, text + length, value);
    return value;
}

StarRecord toRecord(const Star& s) {
    StarRecord r{};
    r.raE8 = s.raE8;
    r.decE8 = s.decE8;
    r.bt = nearestFloat(s.btMilli, 3);
    r.vt = nearestFloat(s.vtMilli, 3);
    r.pmRa = nearestFloat(s.pmRaTenth, 1);
    r.pmDec = nearestFloat(s.pmDecTenth, 1);
    writeTycField(r.tyc, s.tyc1, s.tyc2, s.tyc3);
    r.hip = s.hip;
    return r;
}

}  // namespace

std::vector<StarRecord> generateSampleSky() {
    Sky sky;
    const std::vector<int> counts = cellCounts(sky.magnitudes);
    sky.start.assign(kCellCount + 1, 0);
    for (uint32_t c = 0; c < kCellCount; ++c) sky.start[c + 1] = sky.start[c] + static_cast<uint32_t>(counts[c]);
    if (sky.start[kCellCount] != kTotal) fail("total");

    sky.stars.resize(kTotal);
    for (uint32_t c = 0; c < kCellCount; ++c)
        for (uint32_t i = sky.start[c]; i < sky.start[c + 1]; ++i) plainStar(sky, c, sky.stars[i]);

    std::vector<bool> rankCell(kCellCount, false);
    for (uint32_t c : {0u, 1u, kNoVtCell, kDefaultConeCell}) rankCell[c] = true;

    Placed placed = placeNamedStars(sky);
    placeExtremePositions(sky);
    placeValueExtremes(sky, rankCell);

    // Record 6350 and its neighbours: no VT and BT 12.764 between keys 12.727 and 12.802.
    uint32_t noVt[3];
    const int32_t noVtKeys[3] = {12727, 12764, 12802};
    for (int k = 0; k < 3; ++k) {
        noVt[k] = claimPlain(sky, kNoVtCell);
        Star& s = sky.stars[noVt[k]];
        s.role = Role::Pinned;
        s.vtMilli = k == 1 ? kAbsent : noVtKeys[k];
        s.btMilli = k == 1 ? noVtKeys[k] : noVtKeys[k] + 612;
    }

    std::vector<bool> quietCell(rankCell);
    for (uint32_t c = 0; c < 72; ++c) quietCell[c] = quietCell[2520 + c] = true;  // the pole caps
    makeSystems(sky, quietCell);
    for (const Zone& z : kZones) settleZone(sky, z);
    markAbsentValues(sky, rankCell);

    const uint32_t noVtCellStart = sky.start[kNoVtCell];
    fixRanks(sky, 0, {{placed.recordZero, 0}});
    fixRanks(sky, 1, {{placed.cellOneTies[0], 63 - 45}, {placed.cellOneTies[1], 64 - 45}});
    fixRanks(sky, kNoVtCell, {{noVt[0], kRecordNoVt - 1 - noVtCellStart},
                              {noVt[1], kRecordNoVt - noVtCellStart},
                              {noVt[2], kRecordNoVt + 1 - noVtCellStart}});
    const uint32_t twinCellStart = sky.start[kDefaultConeCell];
    fixRanks(sky, kDefaultConeCell, {{placed.twinBright, kRecordBrighterTwin - twinCellStart},
                                     {placed.twinFaint, kRecordFainterTwin - twinCellStart}});

    assignHipparcos(sky, placed.recordZero, placed.tripleHip[0]);
    assignTychoIdentifiers(sky);

    // Fixed stars were never moved by the zones: check that every zone holds its figure with
    // a clear rim.
    for (const Zone& z : kZones) {
        int count = 0;
        for (uint32_t c : coneCells(z.raDeg, z.decDeg, z.radiusDeg)) {
            if (!countsFor(z, c)) continue;
            for (uint32_t i = sky.start[c]; i < sky.start[c + 1]; ++i) {
                const double d = zoneSeparationDeg(z, sky.stars[i]);
                if (std::fabs(d - z.radiusDeg) < kRimMarginDeg) fail("a star on a reference cone's rim");
                count += d <= z.radiusDeg;
            }
        }
        if (count != z.target) fail("a reference cone's count");
    }

    std::vector<StarRecord> records;
    records.reserve(kTotal);
    for (const Star& s : sky.stars) records.push_back(toRecord(s));
    return records;
}
