// The cone search against a plain test of every record, at the edges of the sky and of the
// thresholds, and the order of its list.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "search/cone_search.h"
#include "tests/support/random_draws.h"
#include "tests/support/sample_catalog.h"

namespace {

struct Cone {
    double raDeg;
    double decDeg;
    double radiusDeg;
};

std::string describe(const Cone& cone) {
    return "cone RA " + std::to_string(cone.raDeg) + ", Dec " + std::to_string(cone.decDeg) +
           ", radius " + std::to_string(cone.radiusDeg);
}

// The plain search, for several cones in one pass over the records: the same haversine on
// every record of the catalogue, then one sort by matchLess.
std::vector<MatchList> plainSearches(const Catalog& catalog, uint32_t recordCount,
                                     const std::vector<Cone>& cones) {
    std::vector<ConeCentre> centres;
    std::vector<double> thresholds;
    for (const Cone& cone : cones) {
        centres.push_back(makeConeCentre(cone.raDeg, cone.decDeg));
        thresholds.push_back(haversineOfRadius(cone.radiusDeg));
    }
    std::vector<MatchList> lists(cones.size());
    for (uint32_t n = 0; n < recordCount; ++n) {
        const StarRecord record = readRecord(catalog.records + n);
        const double raDeg = static_cast<double>(record.raE8) * kE8ToDeg;
        const double decDeg = static_cast<double>(record.decE8) * kE8ToDeg;
        for (size_t i = 0; i < cones.size(); ++i) {
            const double h = coneHaversine(centres[i], raDeg, decDeg);
            if (h <= thresholds[i]) lists[i].entries.push_back(Match{n, separationArcmin(h)});
        }
    }
    for (MatchList& list : lists) std::sort(list.entries.begin(), list.entries.end(), matchLess);
    return lists;
}

// Same records in the same order with bit-identical separations; reports the first difference.
testing::AssertionResult sameList(const MatchList& actual, const MatchList& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " matches, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].record != expected[i].record ||
            std::bit_cast<uint64_t>(actual[i].separation) != std::bit_cast<uint64_t>(expected[i].separation))
            return testing::AssertionFailure()
                   << "entry " << i << ": record " << actual[i].record << " at " << actual[i].separation
                   << "', expected record " << expected[i].record << " at " << expected[i].separation << "'";
    }
    return testing::AssertionSuccess();
}

void expectAgreement(const std::vector<Cone>& cones) {
    const Catalog& catalog = sampleCatalog();
    const std::vector<MatchList> expected = plainSearches(catalog, kRecordCount, cones);
    for (size_t i = 0; i < cones.size(); ++i) {
        const Cone& c = cones[i];
        EXPECT_TRUE(sameList(coneSearch(catalog, c.raDeg, c.decDeg, c.radiusDeg), expected[i])) << describe(c);
    }
}

// Each random cone costs the reference 2.5 million haversines; the Windows math library under
// Wine takes four times as long as the native one, so that run checks the first 50 cones.
#ifdef _WIN32
constexpr int kRandomCones = 50;
#else
constexpr int kRandomCones = 200;
#endif

TEST(ConeSearch, AgreesWithAPlainTestOfEveryRecordOnRandomCones) {
    RandomDraws draws{20240611};
    std::vector<Cone> cones;
    for (int i = 0; i < kRandomCones; ++i) {
        const double raDeg = 360 * draws.unit();
        // Mostly uniform over the sphere, one in four within 6 deg of a pole.
        const double decDeg = i % 4 == 3 ? (i % 8 == 3 ? 1 : -1) * (90 - 6 * draws.unit())
                                         : std::asin(2 * draws.unit() - 1) / kDegToRad;
        cones.push_back(Cone{raDeg, decDeg, 0.01 + 4.99 * draws.unit()});
    }
    expectAgreement(cones);
}

TEST(ConeSearch, AgreesWithAPlainTestOfEveryRecordAtTheEdges) {
    expectAgreement({
        {56.75, 24.12, 0.35},        // the start-up search
        {167.5, -60, 5},             // the densest sky; window edges on band boundaries
        {157.5, -57.5, 5},
        {0, 0, 5},                   // right ascension wraps at 0 = 360
        {360, 0, 5},
        {359.99, -20, 1},
        {0.004, 41.3, 0.01},
        {180, 0, 0.01},              // on a cell corner
        {0, 90, 5},                  // the poles: every right ascension inside
        {123, 90, 1},
        {0, -90, 5},
        {271.3, -90, 0.01},
        {45, 89.95, 0.2},            // near a pole, not on it
        {300, -86, 4.5},
        {200, 85, 5},                // the rim touches the pole
        {2.5, -87.5, 5},             // a band-2 cell centre 10 deg away
        {90, -84.999, 5},
    });
}

TEST(ConeSearch, CentreOnARecordGivesSeparationZero) {
    const Catalog& catalog = sampleCatalog();
    for (uint32_t n : {0u, 1'234'567u, 1'687'695u, kRecordCount - 1}) {
        const StarRecord record = readRecord(catalog.records + n);
        // The record's own product of integer and 1e-8, as the search computes it.
        const double raDeg = static_cast<double>(record.raE8) * kE8ToDeg;
        const double decDeg = static_cast<double>(record.decE8) * kE8ToDeg;
        const MatchList m = coneSearch(catalog, raDeg, decDeg, 0.01);
        ASSERT_FALSE(m.empty()) << n;
        const auto own = std::find_if(m.entries.begin(), m.entries.end(),
                                      [n](const Match& match) { return match.record == n; });
        ASSERT_NE(own, m.entries.end()) << n;
        EXPECT_EQ(own->separation, 0.0) << n;
        EXPECT_EQ(m[0].separation, 0.0) << n;
    }
}

// A record due north of the centre at exactly the radius: the difference in declination is the
// radius to the last bit, so its haversine is hr to the last bit.
TEST(ConeSearch, RecordExactlyAtTheRadiusIsIncluded) {
    const Catalog& catalog = sampleCatalog();
    const StarRecord record0 = readRecord(catalog.records);
    const double raDeg = static_cast<double>(record0.raE8) * kE8ToDeg;
    const double decDeg = static_cast<double>(record0.decE8) * kE8ToDeg;
    const double centreDecDeg = decDeg - 1;
    const double radiusDeg = decDeg - centreDecDeg;  // exact: both within a factor of 2
    ASSERT_EQ(coneHaversine(makeConeCentre(raDeg, centreDecDeg), raDeg, decDeg), haversineOfRadius(radiusDeg));

    const MatchList m = coneSearch(catalog, raDeg, centreDecDeg, radiusDeg);
    const auto found = std::find_if(m.entries.begin(), m.entries.end(),
                                    [](const Match& match) { return match.record == 0; });
    ASSERT_NE(found, m.entries.end());
    EXPECT_EQ(found->separation, separationArcmin(haversineOfRadius(radiusDeg)));
    EXPECT_TRUE(sameList(m, plainSearches(catalog, kRecordCount, {{raDeg, centreDecDeg, radiusDeg}})[0]));
}

// ---- a small sky in memory: a handful of records placed in chosen cells -------------------

struct PlacedStar {
    uint32_t cell;
    int64_t raE8;
    int64_t decE8;
};

struct SmallSky {
    std::vector<uint32_t> index;  // 2593 cell starts
    std::vector<StarRecord> records;
    Catalog catalog() const { return Catalog{index.data(), records.data()}; }
};

// Records stored cell after cell, in the order given within a cell.
SmallSky smallSky(std::vector<PlacedStar> stars) {
    std::stable_sort(stars.begin(), stars.end(),
                     [](const PlacedStar& a, const PlacedStar& b) { return a.cell < b.cell; });
    SmallSky sky;
    sky.index.assign(kIndexEntryCount, 0);
    for (const PlacedStar& s : stars) {
        StarRecord r{};
        r.raE8 = s.raE8;
        r.decE8 = s.decE8;
        sky.records.push_back(r);
        ++sky.index[s.cell + 1];
    }
    for (uint32_t c = 1; c < kIndexEntryCount; ++c) sky.index[c] += sky.index[c - 1];
    return sky;
}

uint32_t cellAt(uint32_t band, uint32_t raBin) { return band * kRaBinCount + raBin; }

// A star at RA 15, Dec 0 lies on the corner of four cells, and a producer may store it in any
// of them. Seen from 5 deg east, west, north or south of it along a meridian or the equator,
// its haversine is hr exactly; a second star one unit of 1e-8 deg farther out is outside.
TEST(ConeSearchSmallSky, StarOnACellCornerAtExactlyTheRadiusIsFoundInEveryCellItTouches) {
    struct Case {
        Cone cone;
        int64_t fartherRaE8, fartherDecE8;
    };
    const Case cases[] = {
        {{10, 0, 5}, 1'500'000'001, 0},
        {{20, 0, 5}, 1'499'999'999, 0},
        {{15, -5, 5}, 1'500'000'000, 1},
        {{15, 5, 5}, 1'500'000'000, -1},
    };
    for (const Case& c : cases) {
        const Cone& cone = c.cone;
        ASSERT_EQ(coneHaversine(makeConeCentre(cone.raDeg, cone.decDeg), 15.0, 0.0), haversineOfRadius(5)) << describe(cone);
        for (uint32_t cell : {cellAt(17, 2), cellAt(17, 3), cellAt(18, 2), cellAt(18, 3)}) {
            const SmallSky sky = smallSky({{cell, 1'500'000'000, 0},
                                           {cellOfPosition(c.fartherRaE8, c.fartherDecE8), c.fartherRaE8, c.fartherDecE8}});
            const MatchList m = coneSearch(sky.catalog(), cone.raDeg, cone.decDeg, cone.radiusDeg);
            ASSERT_EQ(m.size(), 1u) << describe(cone) << ", cell " << cell;
            EXPECT_EQ(sky.records[m[0].record].raE8, 1'500'000'000);
            EXPECT_EQ(sky.records[m[0].record].decE8, 0);
            EXPECT_EQ(m[0].separation, separationArcmin(haversineOfRadius(5)));
            EXPECT_TRUE(sameList(m, plainSearches(sky.catalog(), 2, {cone})[0]));
        }
    }
}

// A star at the north pole, 5 deg from a centre at Dec 85 on its own meridian, in each cell of
// the top band: the pole belongs to all of them.
TEST(ConeSearchSmallSky, StarAtThePoleAtExactlyTheRadius) {
    ASSERT_EQ(coneHaversine(makeConeCentre(100, 85), 100.0, 90.0), haversineOfRadius(5));
    for (uint32_t raBin : {0u, 19u, 20u, 55u, 71u}) {
        const SmallSky sky = smallSky({{cellAt(35, raBin), 10'000'000'000, 9'000'000'000}});
        const MatchList m = coneSearch(sky.catalog(), 100, 85, 5);
        ASSERT_EQ(m.size(), 1u) << "bin " << raBin;
        EXPECT_EQ(m[0].separation, separationArcmin(haversineOfRadius(5)));
    }
}

// A cone of 5 deg whose rim touches a band edge on the centre's meridian: from Dec 80 it
// touches Dec 85, the south edge of the top band. A star on that edge 10 units of 1e-8 deg
// east or west of the meridian lies farther than 5 deg by some 1e-15 deg, far below the last
// bit of h, so the exact test takes it as hr and keeps the star. In the band beyond the edge the
// room left for right ascension is nil at the radius itself; the band's arc must still reach
// the star. On both sides of RA 0, and with the band beyond on either side of the centre.
TEST(ConeSearchSmallSky, StarBesideWhereTheRimTouchesABandEdge) {
    struct Case {
        Cone cone;
        int64_t raE8, decE8;
        uint32_t cell;  // the band beyond the edge
    };
    const Case cases[] = {
        {{100, 80, 5}, 10'000'000'010, 8'500'000'000, cellAt(35, 20)},
        {{100, 80, 5}, 9'999'999'990, 8'500'000'000, cellAt(35, 19)},
        {{0, 80, 5}, 35'999'999'990, 8'500'000'000, cellAt(35, 71)},
        {{360, 80, 5}, 10, 8'500'000'000, cellAt(35, 0)},
        {{100, -85, 5}, 10'000'000'010, -8'000'000'000, cellAt(2, 20)},
        {{100, -80, 5}, 9'999'999'990, -8'500'000'000, cellAt(0, 19)},  // the edge's lower cell
    };
    for (const Case& c : cases) {
        const Cone& cone = c.cone;
        ASSERT_EQ(coneHaversine(makeConeCentre(cone.raDeg, cone.decDeg), c.raE8 * kE8ToDeg, c.decE8 * kE8ToDeg),
                  haversineOfRadius(cone.radiusDeg))
            << describe(cone);
        const SmallSky sky = smallSky({{c.cell, c.raE8, c.decE8}});
        const MatchList m = coneSearch(sky.catalog(), cone.raDeg, cone.decDeg, cone.radiusDeg);
        EXPECT_EQ(m.size(), 1u) << describe(cone) << ", star at RA " << c.raE8;
        EXPECT_TRUE(sameList(m, plainSearches(sky.catalog(), 1, {cone})[0])) << describe(cone);
    }
}

// Stars on both sides of RA 0 seen from a centre on either side of it.
TEST(ConeSearchSmallSky, RightAscensionWrapsAroundZero) {
    const SmallSky sky = smallSky({
        {cellAt(20, 0), 1'000'000, 1'000'000'000},         // RA 0.01, Dec 10
        {cellAt(20, 71), 35'999'000'000, 1'000'000'000},   // RA 359.99
        {cellAt(20, 71), 35'900'000'000, 1'000'000'000},   // RA 359
        {cellAt(20, 1), 600'000'000, 1'000'000'000},       // RA 6
    });
    for (const Cone& c : std::vector<Cone>{{0, 10, 1.5}, {360, 10, 1.5}, {359.995, 10, 0.02}, {0.005, 10, 0.02}}) {
        const MatchList m = coneSearch(sky.catalog(), c.raDeg, c.decDeg, c.radiusDeg);
        EXPECT_TRUE(sameList(m, plainSearches(sky.catalog(), 4, {c})[0])) << describe(c);
        EXPECT_GE(m.size(), 2u) << describe(c);
    }
}

// Two records at one position have one separation; the lower record number comes first.
TEST(ConeSearchSmallSky, EqualSeparationsByRecordNumber) {
    const SmallSky sky = smallSky({
        {cellAt(18, 10), 5'200'000'000, 100'000'000},   // record 0: RA 52, Dec 1
        {cellAt(18, 10), 5'100'000'000, 250'000'000},   // record 1: 1.5 deg away
        {cellAt(18, 10), 5'200'000'000, 100'000'000},   // record 2: same position as record 0
        {cellAt(18, 10), 5'050'000'000, 50'000'000},    // record 3
    });
    const MatchList m = coneSearch(sky.catalog(), 51, 1, 2);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].record, 3u);
    EXPECT_EQ(m[1].record, 0u);
    EXPECT_EQ(m[2].record, 2u);
    EXPECT_EQ(m[3].record, 1u);
    EXPECT_EQ(m[1].separation, m[2].separation);
}

// The cell test keeps a cell whose centre has h equal to hc: from RA 2.5, Dec -87.5 with a
// radius of 4.999999 deg, radius + 5.000001 is 10 exactly, the distance to the centre of the
// band-2 cell of bin 0.
TEST(ConeSearch, CellAtExactlyTheCellThresholdIsKept) {
    const double radiusDeg = 4.999999;
    ASSERT_EQ(radiusDeg + kCellMarginDeg, 10.0);
    ASSERT_EQ(coneHaversine(makeConeCentre(2.5, -87.5), 2.5, -77.5), haversineOfRadius(radiusDeg + kCellMarginDeg));
    const std::vector<uint32_t> cells = coneCells(2.5, -87.5, radiusDeg);
    EXPECT_TRUE(std::binary_search(cells.begin(), cells.end(), cellAt(2, 0)));
    EXPECT_FALSE(std::binary_search(cells.begin(), cells.end(), cellAt(2, 1)));
    expectAgreement({{2.5, -87.5, radiusDeg}});
}

// ---- the order -----------------------------------------------------------------------------

TEST(MatchLess, NearerFirstThenLowerRecord) {
    struct Case {
        Match a, b;
        bool aFirst;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{5, 1.0}, {3, 2.0}, true},      // nearer first, whatever the record
        {{3, 2.0}, {5, 1.0}, false},
        {{3, 1.5}, {5, 1.5}, true},      // equal separations: lower record first
        {{5, 1.5}, {3, 1.5}, false},
        {{4, 1.5}, {4, 1.5}, false},     // irreflexive
        {{0, 0.0}, {1, -0.0}, true},     // 0 and -0 are equal separations
        {{1, 0.0}, {0, -0.0}, false},
        {{0, 0x1p-1074}, {0, 0.0}, false},
        {{0xFFFFFFFFu, 1.0}, {0, 1.0}, false},  // records compared unsigned
        {{0, nan}, {1, 1.0}, false},     // NaN: both tests false
        {{1, 1.0}, {0, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchLess(c.a, c.b), c.aFirst) << c.a.record << "@" << c.a.separation << " vs "
                                                 << c.b.record << "@" << c.b.separation;
}

MatchList listOf(std::vector<Match> entries) {
    MatchList list;
    list.entries = std::move(entries);
    return list;
}

// sortMatches gives the one list that matchLess defines, whatever order the entries came in.
TEST(SortMatches, OrderDoesNotDependOnAppendOrder) {
    const MatchList dense = coneSearch(sampleCatalog(), 157.5, -57.5, 5);
    ASSERT_GT(dense.size(), 20'000u);
    std::vector<std::vector<Match>> inputs;
    inputs.push_back(dense.entries);
    std::reverse(inputs.back().begin(), inputs.back().end());
    RandomDraws draws{7};
    for (int i = 0; i < 3; ++i) {
        inputs.push_back(dense.entries);
        std::shuffle(inputs.back().begin(), inputs.back().end(), draws);
    }
    // Small lists, many equal separations, zeros of both signs.
    std::vector<Match> ties;
    for (uint32_t r = 0; r < 500; ++r) ties.push_back(Match{(r * 7919u) % 1000u, static_cast<double>(r % 5)});
    ties.push_back(Match{1000, -0.0});
    ties.push_back(Match{999, 0.0});
    inputs.push_back(ties);
    inputs.push_back({{9, 2.0}, {3, 1.0}, {4, 1.0}, {1, 0.5}});
    inputs.push_back({});
    for (uint32_t r = 0; r < 300; ++r) ties[r].separation = 7.25;  // one long run of equal values
    inputs.push_back(ties);

    for (size_t i = 0; i < inputs.size(); ++i) {
        MatchList expected = listOf(inputs[i]);
        std::sort(expected.entries.begin(), expected.entries.end(), matchLess);
        MatchList sorted = listOf(inputs[i]);
        sortMatches(sorted);
        EXPECT_TRUE(sameList(sorted, expected)) << "input " << i;
    }
    MatchList reshuffled = listOf(inputs[1]);
    sortMatches(reshuffled);
    EXPECT_TRUE(sameList(reshuffled, dense));
}

}  // namespace
