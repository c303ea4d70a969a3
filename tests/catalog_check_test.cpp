// The deep check of a catalogue from outside: each rule broken by one record of a small
// catalogue, and the generated sky passing whole.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalog/catalog_check.h"
#include "catalog/sky_cell.h"
#include "tests/support/sample_catalog.h"

namespace {

StarRecord star(double raDeg, double decDeg, float vt, const char (&tyc)[13]) {
    StarRecord r{};
    r.raE8 = static_cast<int64_t>(raDeg * 1e8);
    r.decE8 = static_cast<int64_t>(decDeg * 1e8);
    r.bt = vt + 0.5f;
    r.vt = vt;
    r.pmRa = r.pmDec = absentValue();
    std::memcpy(r.tyc, tyc, 12);
    return r;
}

// Two records in cell 0, one in cell 73 and two in the last cell, at the north pole's edge.
struct SmallCatalog {
    std::vector<uint32_t> index = std::vector<uint32_t>(kIndexEntryCount, 0);
    std::vector<StarRecord> records = {
        star(1.0, -88.0, 7.0f, "0001 00001 1"),    star(2.0, -87.0, 8.0f, "0001 00002 1"),
        star(7.5, -82.5, 9.0f, "0001 00003 1"),    star(356.0, 86.0, 5.0f, "0002 00001 1"),
        star(359.0, 90.0, 5.0f, "0002 00002 1"),
    };
    SmallCatalog() {
        for (uint32_t c = 1; c <= kCellCount; ++c) index[c] = c <= 73 ? 2 : c <= 2591 ? 3 : 5;
    }
    Catalog view() const { return Catalog{index.data(), records.data()}; }
};

TEST(CatalogCheck, EachRuleNamesTheFirstRecordThatBreaksIt) {
    struct Case {
        const char* change;
        void (*apply)(std::vector<StarRecord>&);
        uint32_t record;
        std::string rule;
    };
    const Case cases[] = {
        {"RA of 360 deg", [](auto& r) { r[1].raE8 = kFullCircleE8; }, 1, "right ascension lies outside [0, 360)"},
        {"negative RA", [](auto& r) { r[0].raE8 = -1; }, 0, "right ascension lies outside [0, 360)"},
        {"Dec beyond +90", [](auto& r) { r[4].decE8 = kNinetyDegE8 + 1; }, 4, "declination lies outside [-90, +90]"},
        {"Dec below -90", [](auto& r) { r[0].decE8 = -kNinetyDegE8 - 1; }, 0, "declination lies outside [-90, +90]"},
        {"a star one unit into the next cell", [](auto& r) { r[1].raE8 = kCellSizeE8; }, 1,
         "filed in cell 0 but its position lies in cell 1"},
        {"a star in another band", [](auto& r) { r[2].decE8 = -kNinetyDegE8 + 2 * kCellSizeE8; }, 2,
         "filed in cell 73 but its position lies in cell 145"},
        {"a fainter star first", [](auto& r) { r[0].vt = 9.0f; }, 1, "out of order in cell 0"},
        {"equal keys, TYC descending", [](auto& r) { std::memcpy(r[4].tyc, "0001 00001 1", 12); }, 4,
         "out of order in cell 2591"},
        {"the same key and TYC twice", [](auto& r) { r[1] = r[0]; }, 1, "out of order in cell 0"},
        {"no magnitude at all, first in its cell", [](auto& r) { r[0].vt = r[0].bt = absentValue(); }, 0,
         "has no magnitude"},
        {"an infinite VT", [](auto& r) { r[3].vt = std::numeric_limits<float>::infinity(); }, 3, "has no magnitude"},
        {"VT 1e9, last in its cell", [](auto& r) { r[4].vt = 1e9f; }, 4, "BT or VT magnitude lies outside [-2, 30]"},
        {"VT 3e38, last in its cell", [](auto& r) { r[4].vt = 3e38f; }, 4, "BT or VT magnitude lies outside [-2, 30]"},
        {"BT a hair brighter than -2", [](auto& r) { r[0].bt = -2.001f; }, 0, "BT or VT magnitude lies outside [-2, 30]"},
        {"BT fainter than 30 beside a VT", [](auto& r) { r[2].bt = 30.5f; }, 2, "BT or VT magnitude lies outside [-2, 30]"},
        {"a negative HIP", [](auto& r) { r[2].hip = -1; }, 2, "HIP number lies outside [0, 120404]"},
        {"HIP one above the last", [](auto& r) { r[1].hip = 120'405; }, 1, "HIP number lies outside [0, 120404]"},
        {"the lowest int32 HIP", [](auto& r) { r[3].hip = std::numeric_limits<int32_t>::min(); }, 3, "HIP number"},
        {"a proper motion beyond its field", [](auto& r) { r[2].pmRa = r[2].pmDec = 1e30f; }, 2, "proper motion"},
        {"one part of the motion absent", [](auto& r) { r[1].pmRa = 3.0f; }, 1, "proper motion"},
        {"an infinite motion", [](auto& r) { r[1].pmRa = 0.0f, r[1].pmDec = -std::numeric_limits<float>::infinity(); },
         1, "proper motion"},
    };
    for (const Case& c : cases) {
        SmallCatalog catalog;
        c.apply(catalog.records);
        const std::optional<CatalogFault> fault = findCatalogFault(catalog.view());
        ASSERT_TRUE(fault.has_value()) << c.change;
        EXPECT_EQ(fault->record, c.record) << c.change;
        EXPECT_NE(fault->rule.find(c.rule), std::string::npos) << c.change << ": " << fault->rule;
    }
}

TEST(CatalogCheck, AcceptsTheEdgesOfTheRules) {
    SmallCatalog catalog;  // Dec +90 exactly folds into the last band
    EXPECT_FALSE(findCatalogFault(catalog.view()).has_value());
    catalog.records[1].vt = 7.0f;  // equal keys in TYC order
    catalog.records[0].raE8 = 0;   // RA 0 and the cell's south edge
    catalog.records[0].decE8 = -kNinetyDegE8;
    catalog.records[2].pmRa = 99'999.9f;  // the largest motions the public files write
    catalog.records[2].pmDec = -9'999.9f;
    catalog.records[0].bt = -2.0f;  // the magnitudes' ends, and the last Hipparcos number
    catalog.records[4].vt = 30.0f;
    catalog.records[4].bt = absentValue();
    catalog.records[3].hip = 120'404;
    EXPECT_FALSE(findCatalogFault(catalog.view()).has_value());
}

TEST(CatalogCheck, TheGeneratedSkyHoldsEveryRule) {
    const std::optional<CatalogFault> fault = findCatalogFault(sampleCatalog());
    EXPECT_FALSE(fault.has_value()) << "record " << fault->record << ": " << fault->rule;
}

}  // namespace
