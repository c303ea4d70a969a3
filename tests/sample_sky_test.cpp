// The generated sample sky read back through the catalogue store: every published figure of
// the catalogue, checked without the generator's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/sky_cell.h"
#include "search/cone_search.h"
#include "tests/support/sample_catalog.h"

namespace {

StarRecord recordAt(uint32_t n) { return readRecord(sampleCatalog().records + n); }

std::string tycText(const StarRecord& r) { return std::string(r.tyc, 12); }

// "TYC a-b-c" numbers as the 12-byte key.
std::string key(unsigned a, unsigned b, unsigned c) {
    char text[24];
    std::snprintf(text, sizeof text, "%04u %05u %u", a, b, c);
    return text;
}

bool absent(float v) { return std::bit_cast<uint32_t>(v) == kAbsentBits; }

std::string fixed3(double v) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

// Record number of every identifier, built once by a plain scan.
const std::unordered_map<std::string, uint32_t>& recordOfTyc() {
    static const std::unordered_map<std::string, uint32_t> map = [] {
        std::unordered_map<std::string, uint32_t> m;
        m.reserve(kRecordCount);
        for (uint32_t n = 0; n < kRecordCount; ++n) m.emplace(tycText(recordAt(n)), n);
        return m;
    }();
    return map;
}

StarRecord named(unsigned a, unsigned b, unsigned c) {
    auto it = recordOfTyc().find(key(a, b, c));
    EXPECT_NE(it, recordOfTyc().end()) << "no TYC " << a << "-" << b << "-" << c;
    return it == recordOfTyc().end() ? StarRecord{} : recordAt(it->second);
}

uint32_t recordNumber(unsigned a, unsigned b, unsigned c) { return recordOfTyc().at(key(a, b, c)); }

TEST(SampleSky, IndexFigures) {
    const Catalog& catalog = sampleCatalog();
    const uint32_t first[] = {0, 45, 107, 161, 217, 267};
    for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(cellStart(catalog, c), first[c]);
    EXPECT_EQ(cellStart(catalog, 2590), 2'539'812u);
    EXPECT_EQ(cellStart(catalog, 2591), 2'539'863u);
    EXPECT_EQ(cellStart(catalog, 2592), 2'539'913u);
    uint32_t smallest = UINT32_MAX, largest = 0;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        uint32_t n = cellStart(catalog, c + 1) - cellStart(catalog, c);
        smallest = std::min(smallest, n);
        largest = std::max(largest, n);
    }
    EXPECT_EQ(smallest, 29u);
    EXPECT_EQ(largest, 5457u);
}

// The deep checks the program never makes at start-up: cell membership and order.
TEST(SampleSky, EveryRecordInItsCellInCatalogueOrder) {
    const Catalog& catalog = sampleCatalog();
    uint32_t misplaced = 0, misordered = 0, onBoundary = 0;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        for (uint32_t n = cellStart(catalog, c); n < cellStart(catalog, c + 1); ++n) {
            StarRecord r = recordAt(n);
            misplaced += cellOfPosition(r.raE8, r.decE8) != c;
            onBoundary += r.raE8 % kCellSizeE8 == 0 || (r.decE8 + kNinetyDegE8) % kCellSizeE8 == 0;
            if (n == cellStart(catalog, c)) continue;
            StarRecord p = recordAt(n - 1);
            float kp = magnitudeKey(p), kr = magnitudeKey(r);
            misordered += kp > kr || (kp == kr && std::memcmp(p.tyc, r.tyc, 12) >= 0);
        }
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(misordered, 0u);
    EXPECT_EQ(onBoundary, 0u);
}

struct Ranges {
    int64_t raMin = INT64_MAX, raMax = INT64_MIN, decMin = INT64_MAX, decMax = INT64_MIN;
    float btMin = 99, btMax = -99, vtMin = 99, vtMax = -99;
    float pmRaMin = 1e9, pmRaMax = -1e9, pmDecMin = 1e9, pmDecMax = -1e9;
    unsigned tyc1Max = 0, tyc2Max = 0, tyc1Min = 99999, tyc2Min = 99999;
    uint32_t btAbsent = 0, btAbsentNoPm = 0, vtAbsent = 0, bothAbsent = 0, pmAbsent = 0, pmHalfAbsent = 0;
    uint32_t tyc3[4] = {};
    uint32_t badValues = 0, badTyc = 0;
};

// A binary32 that is the nearest to a whole number of 10^-decimals units.
bool onDecimalGrid(float v, int decimals) {
    const long long scale = decimals == 3 ? 1000 : 10;
    const long long units = std::llround(static_cast<double>(v) * static_cast<double>(scale));
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "",
                                     std::llabs(units) / scale, decimals, std::llabs(units) % scale);
    float nearest = 0;
    std::from_chars(text, text + length, nearest);
    return nearest == v;
}

const Ranges& ranges() {
    static const Ranges result = [] {
        Ranges g;
        for (uint32_t n = 0; n < kRecordCount; ++n) {
            StarRecord r = recordAt(n);
            g.raMin = std::min(g.raMin, r.raE8);
            g.raMax = std::max(g.raMax, r.raE8);
            g.decMin = std::min(g.decMin, r.decE8);
            g.decMax = std::max(g.decMax, r.decE8);
            const bool noBt = absent(r.bt), noVt = absent(r.vt), noPm = absent(r.pmRa);
            g.btAbsent += noBt;
            g.vtAbsent += noVt;
            g.bothAbsent += noBt && noVt;
            g.pmAbsent += noPm && absent(r.pmDec);
            g.pmHalfAbsent += noPm != absent(r.pmDec);
            g.btAbsentNoPm += noBt && noPm;
            if (!noBt) g.btMin = std::min(g.btMin, r.bt), g.btMax = std::max(g.btMax, r.bt);
            if (!noVt) g.vtMin = std::min(g.vtMin, r.vt), g.vtMax = std::max(g.vtMax, r.vt);
            if (!noPm) {
                g.pmRaMin = std::min(g.pmRaMin, r.pmRa), g.pmRaMax = std::max(g.pmRaMax, r.pmRa);
                g.pmDecMin = std::min(g.pmDecMin, r.pmDec), g.pmDecMax = std::max(g.pmDecMax, r.pmDec);
            }
            for (float v : {r.bt, r.vt})
                g.badValues += !absent(v) && (!std::isfinite(v) || !onDecimalGrid(v, 3));
            for (float v : {r.pmRa, r.pmDec})
                g.badValues += !absent(v) && (!std::isfinite(v) || !onDecimalGrid(v, 1));
            const std::string t = tycText(r);
            bool wellFormed = t[4] == ' ' && t[10] == ' ';
            for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 11}) wellFormed = wellFormed && t[i] >= '0' && t[i] <= '9';
            if (!wellFormed) {
                ++g.badTyc;
                continue;
            }
            unsigned a = std::stoul(t.substr(0, 4)), b = std::stoul(t.substr(5, 5)), c = t[11] - '0';
            g.tyc1Min = std::min(g.tyc1Min, a), g.tyc1Max = std::max(g.tyc1Max, a);
            g.tyc2Min = std::min(g.tyc2Min, b), g.tyc2Max = std::max(g.tyc2Max, b);
            if (c <= 3) ++g.tyc3[c];
        }
        return g;
    }();
    return result;
}

TEST(SampleSky, PositionRanges) {
    EXPECT_EQ(ranges().raMin, 33'949);
    EXPECT_EQ(ranges().raMax, 35'999'988'138);
    EXPECT_EQ(ranges().decMin, -8'988'966'316);
    EXPECT_EQ(ranges().decMax, 8'983'233'298);
}

TEST(SampleSky, ValueFiguresAndAbsences) {
    const Ranges& g = ranges();
    EXPECT_EQ(g.btAbsent, 91u);
    EXPECT_EQ(g.btAbsentNoPm, 17u);
    EXPECT_EQ(g.vtAbsent, 20u);
    EXPECT_EQ(g.bothAbsent, 0u);
    EXPECT_EQ(g.pmAbsent, 109'445u);
    EXPECT_EQ(g.pmHalfAbsent, 0u);
    EXPECT_EQ(g.btMin, 2.183f);
    EXPECT_EQ(g.btMax, 16.581f);
    EXPECT_EQ(g.vtMin, 1.905f);
    EXPECT_EQ(g.vtMax, 15.193f);
    EXPECT_EQ(g.pmRaMin, -4418.0f);
    EXPECT_EQ(g.pmRaMax, 6544.2f);
    EXPECT_EQ(g.pmDecMin, -5774.3f);
    EXPECT_EQ(g.pmDecMax, 10277.3f);
    EXPECT_EQ(g.badValues, 0u) << "magnitudes on thousandths, motions on tenths, no infinities";
}

TEST(SampleSky, TychoIdentifiers) {
    const Ranges& g = ranges();
    EXPECT_EQ(g.badTyc, 0u);
    EXPECT_EQ(g.tyc1Min, 1u);
    EXPECT_EQ(g.tyc1Max, 9537u);
    EXPECT_EQ(g.tyc2Min, 1u);
    EXPECT_EQ(g.tyc2Max, 12121u);
    EXPECT_EQ(g.tyc3[0], 0u);
    EXPECT_EQ(g.tyc3[1], 2'528'898u);
    EXPECT_EQ(g.tyc3[2], 10'860u);
    EXPECT_EQ(g.tyc3[3], 155u);
    EXPECT_EQ(recordOfTyc().size(), size_t{kRecordCount}) << "identifiers are unique";
    EXPECT_EQ(recordOfTyc().count(key(1, 1, 1)), 0u);
}

TEST(SampleSky, HipparcosNumbers) {
    std::map<int32_t, uint32_t> carriers;
    uint32_t present = 0, negative = 0;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        int32_t hip = recordAt(n).hip;
        negative += hip < 0;
        if (hip > 0) ++present, ++carriers[hip];
    }
    uint32_t pairs = 0, triples = 0, more = 0;
    for (auto [hip, count] : carriers) pairs += count == 2, triples += count == 3, more += count > 3;
    EXPECT_EQ(negative, 0u);
    EXPECT_EQ(present, 119'740u);
    EXPECT_EQ(carriers.size(), 116'821u);
    EXPECT_EQ(carriers.begin()->first, 1);
    EXPECT_EQ(carriers.rbegin()->first, 120'404);
    EXPECT_EQ(pairs, 2'899u);
    EXPECT_EQ(triples, 10u);
    EXPECT_EQ(more, 0u);
}

TEST(SampleSky, IdenticalPositions) {
    std::vector<std::pair<int64_t, int64_t>> positions(kRecordCount);
    for (uint32_t n = 0; n < kRecordCount; ++n) positions[n] = {recordAt(n).raE8, recordAt(n).decE8};
    std::sort(positions.begin(), positions.end());
    uint32_t pairs = 0, triples = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        if (positions[i] != positions[i - 1]) continue;
        ++pairs;
        if (i >= 2 && positions[i] == positions[i - 2]) ++triples;
    }
    EXPECT_EQ(pairs, 6'541u);
    EXPECT_EQ(triples, 0u);
}

TEST(SampleSky, NamedRecords) {
    StarRecord r0 = recordAt(0);
    EXPECT_EQ(tycText(r0), "9502 00209 1");
    EXPECT_EQ(r0.hip, 1007);
    EXPECT_EQ(r0.raE8, 314'142'312);
    EXPECT_EQ(r0.decE8, -8'836'287'286);
    const unsigned char expected[48] = {
        0x68, 0x6e, 0xb9, 0x12, 0x00, 0x00, 0x00, 0x00, 0xca, 0xf4, 0x50, 0xf1, 0xfd, 0xff, 0xff, 0xff,
        0x56, 0x0e, 0xe9, 0x40, 0xe5, 0xd0, 0xe6, 0x40, 0xcd, 0xcc, 0x64, 0x41, 0x00, 0x00, 0x00, 0x40,
        0x39, 0x35, 0x30, 0x32, 0x20, 0x30, 0x30, 0x32, 0x30, 0x39, 0x20, 0x31, 0xef, 0x03, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(sampleCatalog().records, expected, 48), 0);

    StarRecord r63 = recordAt(63), r64 = recordAt(64);
    EXPECT_EQ(cellOfPosition(r63.raE8, r63.decE8), 1u);
    EXPECT_EQ(r63.vt, 10.986f);
    EXPECT_EQ(r64.vt, 10.986f);
    EXPECT_EQ(tycText(r63), "9502 00041 1");
    EXPECT_EQ(tycText(r64), "9502 00136 1");

    StarRecord r6350 = recordAt(6350);
    EXPECT_EQ(cellOfPosition(r6350.raE8, r6350.decE8), 84u);
    EXPECT_TRUE(absent(r6350.vt));
    EXPECT_EQ(r6350.bt, 12.764f);
    EXPECT_EQ(magnitudeKey(recordAt(6349)), 12.727f);
    EXPECT_EQ(magnitudeKey(recordAt(6351)), 12.802f);

    StarRecord s = named(9502, 246, 1);
    EXPECT_EQ(s.raE8, 589'144'091);
    EXPECT_EQ(s.decE8, -8'834'930'838);
    EXPECT_EQ(s.bt, 13.651f);
    EXPECT_EQ(s.vt, 12.249f);
    EXPECT_EQ(s.pmRa, -1.4f);
    EXPECT_EQ(s.pmDec, -8.9f);
    EXPECT_EQ(s.hip, 0);

    s = named(1, 8, 1);
    EXPECT_EQ(s.raE8, 231'750'494);
    EXPECT_EQ(s.decE8, 223'184'345);
    EXPECT_EQ(s.bt, 12.146f);
    EXPECT_EQ(s.vt, 12.146f);
    EXPECT_EQ(s.pmRa, -16.3f);
    EXPECT_EQ(s.pmDec, -9.0f);
    EXPECT_EQ(s.hip, 0);

    EXPECT_EQ(named(9498, 462, 1).hip, 0);
    s = named(9372, 1058, 1);
    EXPECT_TRUE(absent(s.vt));
    EXPECT_EQ(s.pmRa, 14.6f);
    EXPECT_EQ(s.pmDec, 19.0f);
    s = named(9227, 1028, 1);
    EXPECT_TRUE(absent(s.bt));
    EXPECT_TRUE(absent(s.pmRa) && absent(s.pmDec));
    EXPECT_EQ(s.hip, 0);
    EXPECT_EQ(s.vt, 11.796f);
    s = named(290, 1109, 1);
    EXPECT_EQ(s.decE8, -451);
    EXPECT_EQ(s.pmRa, -21.9f);
    EXPECT_EQ(s.pmDec, -21.0f);
    EXPECT_EQ(named(9516, 693, 1).raE8, 18'939'294'500);
    EXPECT_EQ(named(9494, 603, 1).raE8, 946'113'500);
    EXPECT_EQ(named(7903, 490, 1).decE8, -4'032'812'500);
    EXPECT_EQ(named(4313, 769, 1).raE8, 4'548'437'500);
    s = named(9494, 1278, 1);
    EXPECT_TRUE(absent(s.pmRa) && absent(s.pmDec));
    EXPECT_EQ(fixed3(static_cast<double>(s.bt) - static_cast<double>(s.vt)), "1.497");

    std::vector<uint32_t> carriers;
    for (uint32_t n = 0; n < kRecordCount; ++n)
        if (recordAt(n).hip == 103542) carriers.push_back(n);
    ASSERT_EQ(carriers.size(), 3u);
    EXPECT_EQ(tycText(recordAt(carriers[0])), "9325 01020 1");
    EXPECT_EQ(tycText(recordAt(carriers[1])), "9325 01020 2");
    EXPECT_EQ(tycText(recordAt(carriers[2])), "9325 01020 3");

    EXPECT_EQ(recordNumber(1800, 1961, 1), 1'687'695u);
    EXPECT_EQ(recordNumber(1800, 1961, 2), 1'687'772u);
}

// Stars per square degree of the cell holding a position.
double cellDensity(double raDeg, double decDeg) {
    const uint32_t c = cellOfPosition(std::llround(raDeg * 1e8), std::llround(decDeg * 1e8));
    const double decLo = cellBand(c) * 5.0 - 90.0;
    const double areaDeg2 = 5.0 * (std::sin((decLo + 5) * kDegToRad) - std::sin(decLo * kDegToRad)) / kDegToRad;
    return (cellStart(sampleCatalog(), c + 1) - cellStart(sampleCatalog(), c)) / areaDeg2;
}

TEST(SampleSky, DenseAlongTheMilkyWaySparseAtItsPoles) {
    const double galacticCentre = cellDensity(266.4, -28.9), carina = cellDensity(161.0, -59.5);
    const double northPole = cellDensity(192.9, 27.1), southPole = cellDensity(12.9, -27.1);
    EXPECT_GT(galacticCentre, 4 * northPole);
    EXPECT_GT(carina, 4 * southPole);
    EXPECT_GT(carina, 150.0);
    EXPECT_LT(northPole, 60.0);
}

// ---- the reference cone searches ------------------------------------------------------------

// Same records in the same order; separations may differ in their last bits, since the
// centre's coordinates enter the trigonometry differently.
bool sameList(const MatchList& a, const MatchList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].record != b[i].record || std::fabs(a[i].separation - b[i].separation) > 1e-9) return false;
    return true;
}

TEST(SampleSkyCones, StartUpSearch) {
    const Catalog& catalog = sampleCatalog();
    std::vector<uint32_t> cells = coneCells(56.75, 24.12, 0.35);
    uint32_t records = 0;
    for (uint32_t c : cells) records += cellStart(catalog, c + 1) - cellStart(catalog, c);
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(records, 3'886u);

    MatchList m = coneSearch(catalog, 56.75, 24.12, 0.35);
    ASSERT_EQ(m.size(), 17u);
    EXPECT_EQ(tycText(recordAt(m[0].record)), "1800 02222 1");
    EXPECT_EQ(fixed3(m[0].separation), "3.813");
    EXPECT_EQ(m[6].record, 1'687'695u);
    EXPECT_EQ(m[7].record, 1'687'772u);
    EXPECT_EQ(m[6].separation, m[7].separation);
    EXPECT_EQ(fixed3(m[6].separation), "10.878");
}

TEST(SampleSkyCones, AroundRecordZero) {
    const Catalog& catalog = sampleCatalog();
    MatchList one = coneSearch(catalog, 3.14142312, -88.36287286, 0.01);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].record, 0u);
    EXPECT_LT(one[0].separation, 1e-15);  // the centre is the star, up to rounding

    MatchList m = coneSearch(catalog, 3.14142312, -88.36287286, 0.25);
    ASSERT_EQ(m.size(), 13u);
    EXPECT_EQ(m[0].record, 0u);
    EXPECT_EQ(tycText(recordAt(m[1].record)), "9502 00246 1");
    EXPECT_EQ(fixed3(m[1].separation), "4.802");

    // Centred on the record's own product of integer and 1e-8: exactly zero.
    StarRecord r0 = recordAt(0);
    MatchList exact = coneSearch(catalog, r0.raE8 * kE8ToDeg, r0.decE8 * kE8ToDeg, 0.01);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].separation, 0.0);
}

TEST(SampleSkyCones, AcrossRightAscensionZero) {
    const Catalog& catalog = sampleCatalog();
    MatchList m = coneSearch(catalog, 359.9, 10, 0.5);
    ASSERT_EQ(m.size(), 22u);
    int east = 0, west = 0;
    for (const Match& match : m.entries) {
        double ra = recordAt(match.record).raE8 * kE8ToDeg;
        east += ra < 5;
        west += ra > 355;
    }
    EXPECT_EQ(east, 7);
    EXPECT_EQ(west, 15);

    MatchList at0 = coneSearch(catalog, 0, 0, 5), at360 = coneSearch(catalog, 360, 0, 5);
    EXPECT_EQ(at0.size(), 2'094u);
    EXPECT_TRUE(sameList(at0, at360));
}

TEST(SampleSkyCones, Poles) {
    const Catalog& catalog = sampleCatalog();
    EXPECT_EQ(coneCells(0, 90, 5).size(), 144u);
    for (double ra : {0.0, 77.7, 360.0}) {
        EXPECT_EQ(coneSearch(catalog, ra, 90, 5).size(), 3'479u) << ra;
        EXPECT_EQ(coneSearch(catalog, ra, -90, 5).size(), 4'275u) << ra;
    }
    MatchList a = coneSearch(catalog, 0, 90, 1), b = coneSearch(catalog, 123, 90, 1);
    EXPECT_EQ(a.size(), 121u);
    EXPECT_TRUE(sameList(a, b));
}

// The cells coneSearch itself scans lie among those the cell test keeps, which the figures
// above count. The search's windows leave out kept cells that cannot hold a match, so it scans
// fewer: 1 cell of 983 records, not 4 of 3,886, for the start-up search.
TEST(SampleSkyCones, SearchScansOnlyKeptCells) {
    const Catalog& catalog = sampleCatalog();
    struct Cone {
        double raDeg, decDeg, radiusDeg;
    };
    for (const Cone& c : {Cone{56.75, 24.12, 0.35}, Cone{3.14142312, -88.36287286, 0.25}, Cone{359.9, 10, 0.5},
                          Cone{0, 0, 5}, Cone{0, 90, 5}, Cone{0, -90, 5}, Cone{167.5, -60, 5}, Cone{157.5, -57.5, 5}}) {
        const std::vector<uint32_t> scanned = coneSearchCells(catalog, c.raDeg, c.decDeg, c.radiusDeg);
        const std::vector<uint32_t> kept = coneCells(c.raDeg, c.decDeg, c.radiusDeg);
        EXPECT_TRUE(std::includes(kept.begin(), kept.end(), scanned.begin(), scanned.end())) << c.raDeg << " " << c.decDeg;
    }
}

TEST(SampleSkyCones, DensestSky) {
    const Catalog& catalog = sampleCatalog();
    uint32_t tested = 0;
    for (uint32_t c : coneCells(167.5, -60, 5)) tested += cellStart(catalog, c + 1) - cellStart(catalog, c);
    EXPECT_EQ(tested, 73'022u);
    EXPECT_EQ(coneSearch(catalog, 157.5, -57.5, 5).size(), 22'952u);
}

}  // namespace
