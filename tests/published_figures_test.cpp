// The published figures of the Tycho-2 main catalogue measured on catalogues: the sample sky
// honours every one, an altered record is named by the figure it breaks, and the three real
// records of tests/data give their own figures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "tests/support/sample_catalog.h"
#include "tools/published_figures.h"
#include "tools/tycho2_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> differingFigures(const std::vector<FigureComparison>& figures) {
    std::vector<std::string> names;
    for (const FigureComparison& f : figures)
        if (f.found != f.published) names.push_back(f.figure);
    return names;
}

std::string foundOf(const std::vector<FigureComparison>& figures, const std::string& name) {
    for (const FigureComparison& f : figures)
        if (f.figure == name) return f.found;
    ADD_FAILURE() << "no figure " << name;
    return {};
}

bool isAbsent(float value) { return std::bit_cast<uint32_t>(value) == kAbsentBits; }

// The figures as the catalogue description gives them, in the report's order and form.
const std::pair<const char*, const char*> kPublishedTexts[] = {
    {"records", "2,539,913"},
    {"first index entries", "0; 45; 107; 161; 217; 267"},
    {"last three index entries", "2,539,812; 2,539,863; 2,539,913"},
    {"records per cell", "29 to 5,457"},
    {"right ascension (deg)", "0.00033949 to 359.99988138"},
    {"declination (deg)", "-89.88966316 to 89.83233298"},
    {"records on a cell boundary", "0"},
    {"BT absent", "91"},
    {"BT absent, no proper motion either", "17"},
    {"VT absent", "20"},
    {"BT and VT both absent", "0"},
    {"proper motion absent", "109,445"},
    {"proper motion absent in one part only", "0"},
    {"BT (mag)", "2.183 to 16.581"},
    {"VT (mag)", "1.905 to 15.193"},
    {"pmRA (mas/yr)", "-4418.0 to 6544.2"},
    {"pmDE (mas/yr)", "-5774.3 to 10277.3"},
    {"TYC1", "1 to 9,537"},
    {"TYC2", "1 to 12,121"},
    {"records by TYC3", "1: 2,528,898; 2: 10,860; 3: 155"},
    {"TYC carried by more than one record", "0"},
    {"records with a HIP number", "119,740"},
    {"distinct HIP numbers", "116,821"},
    {"HIP", "1 to 120,404"},
    {"HIP numbers shared", "2,899 by two records; 10 by three; 0 by more"},
    {"positions shared", "6,541 by two records; 0 by more"},
};

TEST(PublishedFigures, TheSampleSkyMatchesEveryOne) {
    if (!MALVORAN_TEST_BLOB_IS_SAMPLE) GTEST_SKIP() << "the blob under test is not the sample sky";
    const std::vector<FigureComparison> figures = comparePublishedFigures(sampleCatalog());
    ASSERT_EQ(figures.size(), std::size(kPublishedTexts));
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].figure, kPublishedTexts[i].first);
        EXPECT_EQ(figures[i].published, kPublishedTexts[i].second) << figures[i].figure;
        EXPECT_EQ(figures[i].found, figures[i].published) << figures[i].figure;
    }
    EXPECT_EQ(publishedFiguresReport("catalog.blob", figures),
              "catalog.blob matches the published figures of Tycho-2 (26 of 26)\n");
}

// The sample sky's bytes copied, so single records can be altered and put back.
class AlteredSampleSky : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const BlobBytes blob = sampleBlob();
        bytes_ = new std::vector<unsigned char>(blob.data, blob.data + blob.size);
    }
    static void TearDownTestSuite() {
        delete bytes_;
        bytes_ = nullptr;
    }

    static Catalog catalog() {
        return Catalog{reinterpret_cast<const uint32_t*>(bytes_->data()),
                       reinterpret_cast<const StarRecord*>(bytes_->data() + kIndexBytes)};
    }
    static StarRecord record(uint32_t n) { return readRecord(catalog().records + n); }
    static void store(uint32_t n, const StarRecord& r) {
        std::memcpy(bytes_->data() + kIndexBytes + size_t{n} * kRecordBytes, &r, sizeof r);
    }

    static std::vector<unsigned char>* bytes_;
};
std::vector<unsigned char>* AlteredSampleSky::bytes_ = nullptr;

uint32_t tycPart(const StarRecord& r, size_t offset, size_t length) {
    uint32_t value = 0;
    for (size_t i = offset; i < offset + length; ++i) value = value * 10 + (r.tyc[i] - '0');
    return value;
}

bool sameCell(const StarRecord& a, const StarRecord& b) {
    return cellOfPosition(a.raE8, a.decE8) == cellOfPosition(b.raE8, b.decE8);
}

// Inside the published ranges, so changing it moves no extreme.
bool ordinary(const StarRecord& r) {
    const bool bt = !isAbsent(r.bt) && r.bt > 2.183f && r.bt < 16.581f;
    const bool vt = !isAbsent(r.vt) && r.vt > 1.905f && r.vt < 15.193f;
    const uint32_t tyc1 = tycPart(r, 0, 4), tyc2 = tycPart(r, 5, 5);
    return bt && vt && tyc1 > 1 && tyc1 < 9537 && tyc2 > 1 && tyc2 < 12121 &&
           r.raE8 > 33'949 && r.raE8 < 35'999'988'138;
}

TEST_F(AlteredSampleSky, EachAlteredRecordIsNamedByTheFigureItBreaks) {
    if (!MALVORAN_TEST_BLOB_IS_SAMPLE) GTEST_SKIP() << "the blob under test is not the sample sky";
    struct Alteration {
        const char* what;
        // Which record to alter: the first from record 1000 on for which this holds, given it
        // and the record before it.
        std::function<bool(const StarRecord& r, const StarRecord& before)> pick;
        std::function<void(StarRecord& r, const StarRecord& before)> change;
        std::vector<std::pair<std::string, std::string>> broken;  // figure, value found
    } alterations[] = {
        {"BT made absent",
         [](const StarRecord& r, const StarRecord&) { return ordinary(r) && !isAbsent(r.pmRa); },
         [](StarRecord& r, const StarRecord&) { r.bt = absentValue(); },
         {{"BT absent", "92"}}},
        {"BT made absent on a star without proper motion",
         [](const StarRecord& r, const StarRecord&) { return ordinary(r) && isAbsent(r.pmRa); },
         [](StarRecord& r, const StarRecord&) { r.bt = absentValue(); },
         {{"BT absent", "92"}, {"BT absent, no proper motion either", "18"}}},
        {"VT made brighter than any", [](const StarRecord& r, const StarRecord&) { return ordinary(r); },
         [](StarRecord& r, const StarRecord&) { r.vt = 1.5f; }, {{"VT (mag)", "1.500 to 15.193"}}},
        {"one half of a proper motion made absent",
         [](const StarRecord& r, const StarRecord&) { return ordinary(r) && !isAbsent(r.pmRa); },
         [](StarRecord& r, const StarRecord&) { r.pmDec = absentValue(); },
         {{"proper motion absent in one part only", "1"}}},
        {"pmDE made larger than any",
         [](const StarRecord& r, const StarRecord&) { return ordinary(r) && !isAbsent(r.pmRa); },
         [](StarRecord& r, const StarRecord&) { r.pmDec = 20000.0f; },
         {{"pmDE (mas/yr)", "-5774.3 to 20000.0"}}},
        {"moved to RA 0", [](const StarRecord& r, const StarRecord&) { return ordinary(r); },
         [](StarRecord& r, const StarRecord&) { r.raE8 = 0; },
         {{"right ascension (deg)", "0.00000000 to 359.99988138"}, {"records on a cell boundary", "1"}}},
        {"moved onto the record before it",
         [](const StarRecord& r, const StarRecord& before) {
             return ordinary(r) && ordinary(before) && sameCell(r, before);
         },
         [](StarRecord& r, const StarRecord& before) { r.raE8 = before.raE8, r.decE8 = before.decE8; },
         {{"positions shared", "6,542 by two records; 0 by more"}}},
        {"given the TYC of the record before it",
         [](const StarRecord& r, const StarRecord& before) {
             return ordinary(r) && ordinary(before) && r.tyc[11] == before.tyc[11];
         },
         [](StarRecord& r, const StarRecord& before) { std::memcpy(r.tyc, before.tyc, sizeof r.tyc); },
         {{"TYC carried by more than one record", "1"}}},
        {"given a HIP number beyond the last",
         [](const StarRecord& r, const StarRecord&) { return ordinary(r) && r.hip == 0; },
         [](StarRecord& r, const StarRecord&) { r.hip = 120'405; },
         {{"records with a HIP number", "119,741"}, {"distinct HIP numbers", "116,822"}, {"HIP", "1 to 120,405"}}},
    };
    for (const Alteration& a : alterations) {
        SCOPED_TRACE(a.what);
        uint32_t n = 1000;
        while (n < kRecordCount && !a.pick(record(n), record(n - 1))) ++n;
        ASSERT_LT(n, kRecordCount);
        const StarRecord original = record(n);
        StarRecord altered = original;
        a.change(altered, record(n - 1));
        store(n, altered);
        const std::vector<FigureComparison> figures = comparePublishedFigures(catalog());
        store(n, original);

        std::vector<std::string> expected;
        for (const auto& [figure, found] : a.broken) {
            expected.push_back(figure);
            EXPECT_EQ(foundOf(figures, figure), found) << figure;
        }
        EXPECT_EQ(differingFigures(figures), expected);
    }
}

TEST_F(AlteredSampleSky, TheReportGivesBothValuesOfEachFigureThatDiffers) {
    if (!MALVORAN_TEST_BLOB_IS_SAMPLE) GTEST_SKIP() << "the blob under test is not the sample sky";
    uint32_t n = 1000;
    while (!ordinary(record(n)) || isAbsent(record(n).pmRa)) ++n;
    const StarRecord original = record(n);
    StarRecord altered = original;
    altered.bt = absentValue();
    altered.hip = 120'405;
    store(n, altered);
    const std::string report = publishedFiguresReport("altered.blob", comparePublishedFigures(catalog()));
    store(n, original);
    EXPECT_EQ(report,
              "warning: altered.blob: BT absent: published 91, found 92\n"
              "warning: altered.blob: records with a HIP number: published 119,740, found 119,741\n"
              "warning: altered.blob: distinct HIP numbers: published 116,821, found 116,822\n"
              "warning: altered.blob: HIP: published 1 to 120,404, found 1 to 120,405\n"
              "warning: altered.blob differs from the published figures of Tycho-2 in 4 of 26 (listed "
              "above)\n");
}

// The three real records of tests/data, converted: their own figures, in the report's form.
TEST(PublishedFigures, MeasuredOnThreeRealRecords) {
    const fs::path folder = fs::temp_directory_path() / ("malvoran-figures-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "in");
    fs::copy_file(MALVORAN_TEST_DATA_DIR "/tyc2-main-records.dat", folder / "in" / "catalog.dat");
    const std::string blobPath = (folder / "three.blob").string();
    std::string error;
    ASSERT_TRUE(convertTycho2Folder((folder / "in").string(), blobPath, 3, error, nullptr)) << error;
    std::ifstream file(blobPath, std::ios::binary);
    const std::vector<unsigned char> blob(std::istreambuf_iterator<char>(file), {});
    fs::remove_all(folder);
    ASSERT_EQ(blob.size(), kIndexBytes + 3 * kRecordBytes);
    const Catalog three{reinterpret_cast<const uint32_t*>(blob.data()),
                        reinterpret_cast<const StarRecord*>(blob.data() + kIndexBytes)};

    const std::vector<FigureComparison> figures = comparePublishedFigures(three);
    const std::pair<const char*, const char*> found[] = {
        {"records", "3"},
        {"first index entries", "0; 0; 0; 0; 0; 0"},
        {"last three index entries", "3; 3; 3"},
        {"records per cell", "0 to 3"},
        {"right ascension (deg)", "1.12558209 to 2.31750494"},
        {"declination (deg)", "0.94286667 to 2.26739400"},
        {"records on a cell boundary", "0"},
        {"BT absent", "0"},
        {"BT absent, no proper motion either", "0"},
        {"VT absent", "1"},
        {"BT and VT both absent", "0"},
        {"proper motion absent", "1"},
        {"proper motion absent in one part only", "0"},
        {"BT (mag)", "10.488 to 12.512"},
        {"VT (mag)", "8.670 to 12.146"},
        {"pmRA (mas/yr)", "-16.3 to 27.7"},
        {"pmDE (mas/yr)", "-9.0 to -0.5"},
        {"TYC1", "1 to 1"},
        {"TYC2", "8 to 33"},
        {"records by TYC3", "1: 3; 2: 0; 3: 0"},
        {"TYC carried by more than one record", "0"},
        {"records with a HIP number", "0"},
        {"distinct HIP numbers", "0"},
        {"HIP", "none"},
        {"HIP numbers shared", "0 by two records; 0 by three; 0 by more"},
        {"positions shared", "0 by two records; 0 by more"},
    };
    ASSERT_EQ(figures.size(), std::size(found));
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].figure, found[i].first);
        EXPECT_EQ(figures[i].found, found[i].second) << figures[i].figure;
    }
    // Only the counts of what the whole catalogue has none of match.
    std::vector<std::string> matching;
    for (const FigureComparison& f : figures)
        if (f.found == f.published) matching.push_back(f.figure);
    EXPECT_EQ(matching, (std::vector<std::string>{"records on a cell boundary", "BT and VT both absent",
                                                  "proper motion absent in one part only",
                                                  "TYC carried by more than one record"}));
}

}  // namespace
