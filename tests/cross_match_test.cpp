// The cross-match of a target list against the cone search around each target, and at another
// epoch against every star carried there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <bit>
#include <span>
#include <numbers>
#include <vector>

#include "catalog/sky_cell.h"
#include "search/cone_search.h"
#include "search/cross_match.h"
#include "search/proper_motion.h"
#include "tests/support/random_draws.h"
#include "tests/support/sample_catalog.h"

namespace {

struct Targets {
    std::vector<double> ra, dec;
    void add(double raDeg, double decDeg) {
        ra.push_back(raDeg);
        dec.push_back(decDeg);
    }
};

double starRa(const Catalog& c, uint32_t n) { return static_cast<double>(c.records[n].raE8) * kE8ToDeg; }
double starDec(const Catalog& c, uint32_t n) { return static_cast<double>(c.records[n].decE8) * kE8ToDeg; }

// Targets of every kind: beside stars (within 1.5 radii), spread over the sphere, on RA 0 and
// 360, on the poles, and exactly on a star.
Targets mixedTargets(const Catalog& catalog, double radiusDeg, int count, uint64_t seed) {
    RandomDraws draws{seed};
    Targets t;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            const uint32_t n = static_cast<uint32_t>(draws.next() % kRecordCount);
            const double offset = 1.5 * radiusDeg * draws.unit(), angle = 2 * std::numbers::pi * draws.unit();
            const double dec = std::clamp(starDec(catalog, n) + offset * std::sin(angle), -90.0, 90.0);
            double ra = starRa(catalog, n) + offset * std::cos(angle) / std::max(std::cos(dec * std::numbers::pi / 180), 1e-3);
            ra = std::fmod(ra + 720, 360);
            t.add(ra, dec);
        } else {
            t.add(360 * draws.unit(), std::asin(2 * draws.unit() - 1) * 180 / std::numbers::pi);
        }
    }
    t.add(0, 0);
    t.add(360, 0);
    t.add(0, starDec(catalog, 0));
    t.add(360, starDec(catalog, 0));
    t.add(17.5, 90);
    t.add(200, -90);
    t.add(starRa(catalog, 0), starDec(catalog, 0));
    return t;
}

// The pairs in the order the result gives; each carries its star's record.
std::vector<TargetMatch> inOrder(const CrossMatchResult& result) {
    std::vector<TargetMatch> pairs;
    for (size_t k = 0; k < result.size(); ++k) {
        const TargetMatch& pair = result[k];
        EXPECT_EQ(std::memcmp(&pair.star, sampleCatalog().records + pair.match.record, sizeof pair.star), 0);
        pairs.push_back(pair);
    }
    size_t kept = 0;
    for (const std::vector<TargetMatch>& list : result.lists) kept += list.size();
    if (!pairs.empty() && pairs.size() != kept) {
        // Only the nearest-star lists keep a target's lesser pairs from other threads' cells.
        EXPECT_LT(pairs.size(), kept);
    }
    return pairs;
}

// Every target's pairs are the cone search's matches around it, bit for bit and in order; the
// nearest-only list holds the first of them.
void expectConeSearchPairs(const Catalog& catalog, const Targets& t, double radiusArcsec) {
    CrossMatchSettings every{radiusArcsec, true, false, 0};
    CrossMatchSettings nearest{radiusArcsec, false, false, 0};
    const std::vector<TargetMatch> all = inOrder(crossMatch(catalog, t.ra, t.dec, every));
    const std::vector<TargetMatch> best = inOrder(crossMatch(catalog, t.ra, t.dec, nearest));
    size_t at = 0, bestAt = 0, matchedTargets = 0;
    for (uint32_t i = 0; i < t.ra.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "target " << i << " at " << t.ra[i] << ", " << t.dec[i] << ", radius "
                                        << radiusArcsec << "\"");
        const MatchList cone = coneSearch(catalog, t.ra[i], t.dec[i], radiusArcsec / 3600);
        for (const Match& m : cone.entries) {
            ASSERT_LT(at, all.size());
            EXPECT_EQ(all[at].target, i);
            EXPECT_EQ(all[at].match.record, m.record);
            EXPECT_EQ(all[at].match.separation, m.separation);
            ++at;
        }
        if (!cone.empty()) {
            ++matchedTargets;
            ASSERT_LT(bestAt, best.size());
            EXPECT_EQ(best[bestAt].target, i);
            EXPECT_EQ(best[bestAt].match.record, cone[0].record);
            EXPECT_EQ(best[bestAt].match.separation, cone[0].separation);
            ++bestAt;
        }
    }
    EXPECT_EQ(at, all.size());
    EXPECT_EQ(bestAt, best.size());
    EXPECT_GT(matchedTargets, 0u);  // the targets beside stars find them
}

TEST(CrossMatchTest, PairsAreTheConeSearchMatchesForEveryRadius) {
    const Catalog& catalog = sampleCatalog();
    struct Case {
        double radiusArcsec;
        int targets;
    } cases[] = {{0.05, 400}, {2, 3000}, {36, 600}, {600, 100}, {18000, 6}};
    uint64_t seed = 1;
    for (const Case& c : cases) expectConeSearchPairs(catalog, mixedTargets(catalog, c.radiusArcsec / 3600, c.targets, seed++), c.radiusArcsec);
}

// The cells shared between two threads give the very list one thread gives.
TEST(CrossMatchTest, TwoWorkersGiveWhatOneGives) {
    const Catalog& catalog = sampleCatalog();
    for (double radiusArcsec : {2.0, 90.0}) {
        const Targets t = mixedTargets(catalog, radiusArcsec / 3600, 40000, 11);
        for (bool everyStar : {false, true}) {
            const std::vector<TargetMatch> one =
                inOrder(crossMatch(catalog, t.ra, t.dec, CrossMatchSettings{radiusArcsec, everyStar, false, 0, 1}));
            const std::vector<TargetMatch> two =
                inOrder(crossMatch(catalog, t.ra, t.dec, CrossMatchSettings{radiusArcsec, everyStar, false, 0, 2}));
            ASSERT_EQ(one.size(), two.size());
            EXPECT_GT(one.size(), 10000u);
            for (size_t i = 0; i < one.size(); ++i) {
                ASSERT_EQ(one[i].target, two[i].target) << i;
                ASSERT_EQ(one[i].match.record, two[i].match.record) << i;
                ASSERT_EQ(one[i].match.separation, two[i].match.separation) << i;
            }
        }
    }
}

// A list matched in parts of unequal length with strips kept across the calls gives the pairs
// of one call over the whole list: with two workers a cell sorted by one in an earlier part is
// used by the other in a later one. One kept set serves settings in turn, each epoch change
// starting it afresh (at J2000 it is left aside).
TEST(CrossMatchTest, PartsWithKeptStripsGiveWhatOneCallGives) {
    const Catalog& catalog = sampleCatalog();
    const double radiusArcsec = 60;
    const Targets t = mixedTargets(catalog, radiusArcsec / 3600, 30000, 23);
    const std::vector<size_t> partEnds{7000, 7001, 19000, t.ra.size()};
    struct Case {
        bool everyStar, atEpoch;
        double years;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, -8.75},
                          {true, true, -8.75}, {true, true, 1000}, {false, false, 0}};
    CrossMatchStrips kept;
    for (const Case& c : cases) {
        const CrossMatchSettings settings{radiusArcsec, c.everyStar, c.atEpoch, c.years, 2};
        const std::vector<TargetMatch> whole = inOrder(crossMatch(catalog, t.ra, t.dec, settings));
        EXPECT_GT(whole.size(), 5000u);
        std::vector<TargetMatch> inParts;
        size_t first = 0;
        for (size_t end : partEnds) {
            const std::span<const double> ra(t.ra.data() + first, end - first), dec(t.dec.data() + first, end - first);
            for (TargetMatch pair : inOrder(crossMatch(catalog, ra, dec, settings, kept))) {
                pair.target += static_cast<uint32_t>(first);
                inParts.push_back(pair);
            }
            first = end;
        }
        ASSERT_EQ(whole.size(), inParts.size()) << c.everyStar << c.atEpoch << c.years;
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(whole[i].target, inParts[i].target) << i;
            ASSERT_EQ(whole[i].match.record, inParts[i].match.record) << i;
            ASSERT_EQ(std::bit_cast<uint64_t>(whole[i].match.separation),
                      std::bit_cast<uint64_t>(inParts[i].match.separation)) << i;
        }
    }
}

TEST(CrossMatchTest, ProgressReachesTheWhole) {
    const Catalog& catalog = sampleCatalog();
    const Targets t = mixedTargets(catalog, 2.0 / 3600, 200, 7);
    uint64_t lastDone = 0, lastTotal = 0;
    int reports = 0;
    crossMatch(catalog, t.ra, t.dec, CrossMatchSettings{}, [&](uint64_t done, uint64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++reports;
    });
    EXPECT_GT(reports, 0);
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_GE(lastTotal, t.ra.size());
}

// At another epoch every star is carried by its proper motion; the pairs are those a test of
// every star of the catalogue at its carried position gives. By J3000 some fast stars have
// left their cells (one of them by two cells of right ascension), and targets on those
// must still find them, with one target (as chart asks) and with many on two workers.
TEST(CrossMatchTest, AtAnotherEpochPairsAreThoseOfEveryCarriedStar) {
    struct Case {
        double years;
        double radiusArcsec;
        unsigned workers;
        bool oneTargetEach;
    };
    const Case cases[] = {{-85, 30, 0, false}, {1000, 30, 2, false}, {1000, 180, 1, true}};
    const Catalog& catalog = sampleCatalog();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.years << " years, " << c.workers << " workers");
        std::vector<SkyPosition> carried(kRecordCount);
        std::vector<uint32_t> fastest;  // the stars that move most, where a wrong cell would show
        for (uint32_t n = 0; n < kRecordCount; ++n) {
            const StarRecord r = readRecord(catalog.records + n);
            carried[n] = positionAtEpoch(starRa(catalog, n), starDec(catalog, n), r.pmRa, r.pmDec, c.years);
            if (std::hypot(r.pmRa, r.pmDec) > 1000) fastest.push_back(n);
        }
        ASSERT_GT(fastest.size(), 20u);
        auto cellOfCarried = [&](uint32_t n) {
            return cellOfPosition(std::llround(carried[n].raDeg * 1e8) % 36'000'000'000,
                                  std::llround(carried[n].decDeg * 1e8));
        };
        Targets t;
        std::vector<uint32_t> beside;  // the star each target was put beside
        RandomDraws draws{99};
        for (size_t k = 0; k < 40; ++k) {
            const uint32_t n = fastest[draws.next() % fastest.size()];
            beside.push_back(n);
            t.add(carried[n].raDeg, std::clamp(carried[n].decDeg + (draws.unit() - 0.5) * 20 / 3600, -90.0, 90.0));
        }
        // Fast stars that have left their cells: a target on each of the first twelve, and on
        // every one that has gone beyond the cells around its own (which any cell's stars reach).
        size_t movedAway = 0, movedBeyond = 0;
        for (uint32_t n : fastest) {
            const uint32_t from = cellOfPosition(catalog.records[n].raE8, catalog.records[n].decE8);
            const uint32_t to = cellOfCarried(n);
            const uint32_t bandsApart = cellBand(to) > cellBand(from) ? cellBand(to) - cellBand(from) : cellBand(from) - cellBand(to);
            const uint32_t binsApart = (cellRaBin(to) + kRaBinCount - cellRaBin(from)) % kRaBinCount;
            const bool beyond = bandsApart > 1 || (binsApart > 1 && binsApart < kRaBinCount - 1);
            if (to == from) continue;
            movedBeyond += beyond;
            if (++movedAway > 12 && !beyond) continue;
            beside.push_back(n);
            t.add(carried[n].raDeg, carried[n].decDeg);
        }
        if (c.years == 1000) {
            EXPECT_GE(movedAway, 5u);
            EXPECT_GE(movedBeyond, 1u);
        }
        t.add(starRa(catalog, 0), starDec(catalog, 0));  // where record 0 was at J2000

        CrossMatchSettings settings{c.radiusArcsec, true, true, c.years};
        settings.workers = c.workers;
        std::vector<TargetMatch> all;
        if (c.oneTargetEach) {
            for (uint32_t i = 0; i < t.ra.size(); ++i)
                for (TargetMatch pair : inOrder(crossMatch(catalog, {&t.ra[i], 1}, {&t.dec[i], 1}, settings))) {
                    pair.target = i;
                    all.push_back(pair);
                }
        } else {
            all = inOrder(crossMatch(catalog, t.ra, t.dec, settings));
        }
        const double threshold = haversineOfRadius(c.radiusArcsec / 3600);
        size_t at = 0;
        for (uint32_t i = 0; i < t.ra.size(); ++i) {
            const ConeCentre centre = makeConeCentre(t.ra[i], t.dec[i]);
            MatchList expected;
            for (uint32_t n = 0; n < kRecordCount; ++n) {
                const double h = coneHaversine(centre, carried[n].raDeg, carried[n].decDeg);
                if (h <= threshold) expected.entries.push_back(Match{n, separationArcmin(h)});
            }
            sortMatches(expected);
            SCOPED_TRACE(testing::Message() << "target " << i);
            if (i < beside.size()) {
                EXPECT_TRUE(std::any_of(expected.entries.begin(), expected.entries.end(),
                                        [&](const Match& m) { return m.record == beside[i]; }));
            }
            for (const Match& m : expected.entries) {
                ASSERT_LT(at, all.size());
                EXPECT_EQ(all[at].target, i);
                EXPECT_EQ(all[at].match.record, m.record);
                EXPECT_EQ(all[at].match.separation, m.separation);
                ++at;
            }
        }
        EXPECT_EQ(at, all.size());
    }
}

// The bound of each cell's motion is at least the motion of every star whose position lies in
// the cell (found from the position, not from the index), and no more: checked for every cell
// against one pass over all records; and each star carried a thousand years either way stays
// within the distance that bound allows.
TEST(CrossMatchTest, EachCellsMotionBoundHoldsForEveryStarInIt) {
    const Catalog& catalog = sampleCatalog();
    std::vector<double> largest(kCellCount, 0);
    std::vector<uint32_t> stars(kCellCount, 0);
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        const StarRecord r = readRecord(catalog.records + n);
        const uint32_t cell = cellOfPosition(r.raE8, r.decE8);
        ++stars[cell];
        const double total = std::hypot(static_cast<double>(r.pmRa), static_cast<double>(r.pmDec));
        if (std::isfinite(total)) largest[cell] = std::max(largest[cell], total);
    }
    std::vector<double> bound(kCellCount);
    size_t moving = 0;
    for (uint32_t cell = 0; cell < kCellCount; ++cell) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        bound[cell] = largestProperMotionInCell(catalog, cell);
        EXPECT_GE(bound[cell], largest[cell]);
        EXPECT_LE(bound[cell], largest[cell] * (1 + 1e-12));
        EXPECT_LT(bound[cell], kLargestAcceptedProperMotionMasYr);
        EXPECT_EQ(stars[cell] == 0, bound[cell] == 0);
        moving += bound[cell] > 1000;
    }
    EXPECT_GT(moving, 10u);
    for (const double years : {-1000.0, 1000.0}) {
        for (uint32_t n = 0; n < kRecordCount; ++n) {
            const StarRecord r = readRecord(catalog.records + n);
            const SkyPosition moved = positionAtEpoch(starRa(catalog, n), starDec(catalog, n), r.pmRa, r.pmDec, years);
            const double h = coneHaversine(makeConeCentre(starRa(catalog, n), starDec(catalog, n)), moved.raDeg, moved.decDeg);
            const double limitDeg = displacementBoundDeg(bound[cellOfPosition(r.raE8, r.decE8)], years);
            ASSERT_LE(separationArcmin(h) / 60, limitDeg) << "record " << n << ", " << years << " years";
        }
    }
}

}  // namespace

namespace {

// Targets exactly half a degree north and south of stars, on their meridian: with --radius
// 1800 each star lies on the circle itself, where <= and < part ways.
TEST(CrossMatchTest, AStarExactlyAtTheRadiusIsListedAsTheConeSearchListsIt) {
    const Catalog& catalog = sampleCatalog();
    Targets t;
    std::vector<uint32_t> stars;
    RandomDraws draws{23};
    for (int i = 0; i < 200; ++i) {
        const uint32_t n = i == 0 ? 0 : static_cast<uint32_t>(draws.next() % kRecordCount);
        for (double offset : {0.5, -0.5}) {
            const double dec = starDec(catalog, n) + offset;
            if (dec < -90 || dec > 90) continue;
            t.add(starRa(catalog, n), dec);
            stars.push_back(n);
        }
    }
    expectConeSearchPairs(catalog, t, 1800);
    // The circle's edge is really met: the cone lists the star half a degree away for some.
    size_t onTheEdge = 0;
    for (size_t i = 0; i < stars.size(); ++i)
        for (const Match& m : coneSearch(catalog, t.ra[i], t.dec[i], 0.5).entries)
            if (m.record == stars[i]) ++onTheEdge;
    EXPECT_GT(onTheEdge, 0u);
}

// At J3000 the fastest stars have moved up to three degrees: those now in another 5-degree
// cell than the one they are filed under are found where they arrived.
TEST(CrossMatchTest, AtEpoch3000FastStarsThatMovedIntoAnotherCellAreFound) {
    const Catalog& catalog = sampleCatalog();
    const double years = 1000;
    Targets t;
    std::vector<uint32_t> movers;
    for (uint32_t cell = 0; cell < kCellCount && movers.size() < 60; ++cell) {
        for (uint32_t n = cellStart(catalog, cell); n < cellStart(catalog, cell + 1); ++n) {
            const StarRecord r = readRecord(catalog.records + n);
            if (!(std::hypot(r.pmRa, r.pmDec) > 300)) continue;
            const SkyPosition there = positionAtEpoch(starRa(catalog, n), starDec(catalog, n), r.pmRa, r.pmDec, years);
            const int64_t raE8 = std::llround(there.raDeg * 1e8) % kFullCircleE8;
            if (cellOfPosition(raE8, std::llround(there.decDeg * 1e8)) == cell) continue;
            t.add(there.raDeg, there.decDeg);
            movers.push_back(n);
            break;  // one a cell, so they spread over the sky
        }
    }
    ASSERT_GE(movers.size(), 10u);
    const std::vector<TargetMatch> pairs = inOrder(crossMatch(catalog, t.ra, t.dec, CrossMatchSettings{2, true, true, years}));
    std::vector<bool> found(movers.size(), false);
    for (const TargetMatch& pair : pairs)
        if (pair.match.record == movers[pair.target]) found[pair.target] = true;
    for (size_t i = 0; i < movers.size(); ++i) EXPECT_TRUE(found[i]) << "record " << movers[i];
}

}  // namespace
