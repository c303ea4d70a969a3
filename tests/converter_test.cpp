// The Tycho-2 converter: record parsing and rounding, catalogue order, and the file handling of
// a whole conversion on small folders written by the tests.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "catalog/star_record.h"
#include "tools/catalog_assembly.h"
#include "tools/tycho2_files.h"
#include "tools/tycho2_record.h"
#include "tools/tycho2_writer.h"

namespace {

namespace fs = std::filesystem;

// ---- Fixture lines in the public format ----

// The first record of the public catalogue, as distributed.
constexpr std::string_view kFirstLine =
    "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|1958.89|1951.94"
    "| 4|1.0|1.0|0.9|1.0|12.146|0.158|12.146|0.223|999| |         |  2.31754222|  2.23186444|1.67"
    "|1.54| 88.0|100.8| |-0.2";

using FieldTexts = std::map<std::string_view, std::string_view>;

// The fields of kFirstLine, by label.
const FieldTexts kFirstLineFields = {
    {"TYC1 TYC2 TYC3", "0001 00008 1"}, {"pflag", ""},         {"RAmdeg", "2.31750494"},
    {"DEmdeg", "2.23184345"},           {"pmRA", "-16.3"},     {"pmDE", "-9.0"},
    {"e_RAmdeg", "68"},                 {"e_DEmdeg", "73"},    {"e_pmRA", "1.7"},
    {"e_pmDE", "1.8"},                  {"EpRAm", "1958.89"},  {"EpDEm", "1951.94"},
    {"Num", "4"},                       {"q_RAmdeg", "1.0"},   {"q_DEmdeg", "1.0"},
    {"q_pmRA", "0.9"},                  {"q_pmDE", "1.0"},     {"BTmag", "12.146"},
    {"e_BTmag", "0.158"},               {"VTmag", "12.146"},   {"e_VTmag", "0.223"},
    {"prox", "999"},                    {"TYC", ""},           {"HIP CCDM", ""},
    {"RAdeg", "2.31754222"},            {"DEdeg", "2.23186444"}, {"EpRA-1990", "1.67"},
    {"EpDE-1990", "1.54"},              {"e_RAdeg", "88.0"},   {"e_DEdeg", "100.8"},
    {"posflg", ""},                     {"corr", "-0.2"},
};

// A record line from field texts: each text right-aligned in its columns, '|' between fields.
std::string tycho2Line(const FieldTexts& texts) {
    std::string line;
    for (const Tycho2Field& field : kTycho2Fields) {
        size_t width = field.lastColumn - field.firstColumn + 1;
        auto found = texts.find(field.label);
        std::string_view text = found == texts.end() ? std::string_view{} : found->second;
        EXPECT_LE(text.size(), width) << field.label;
        if (!line.empty()) line += '|';
        line.append(width - std::min(width, text.size()), ' ');
        line += text;
    }
    return line;
}

// kFirstLine with some fields replaced.
std::string firstLineWith(const FieldTexts& changes) {
    FieldTexts texts = kFirstLineFields;
    for (const auto& [label, text] : changes) texts[label] = text;
    return tycho2Line(texts);
}

// TYC 9502-209-1 = HIP 1007, record 0 of the catalogue, written from its values.
std::string recordZeroLine() {
    return firstLineWith({{"TYC1 TYC2 TYC3", "9502 00209 1"},
                          {"RAmdeg", "3.14142312"},
                          {"DEmdeg", "-88.36287286"},
                          {"pmRA", "14.3"},
                          {"pmDE", "2.0"},
                          {"BTmag", "7.283"},
                          {"VTmag", "7.213"},
                          {"TYC", "T"},
                          {"HIP CCDM", "  1007   "},
                          {"RAdeg", "3.14141975"},
                          {"DEdeg", "-88.36287313"}});
}

// Record 0's 48 bytes as the catalogue stores them.
std::vector<unsigned char> recordZeroBytes() {
    const char* hex =
        "686eb91200000000caf450f1fdffffff560ee940e5d0e640cdcc6441000000403935303220303032"
        "30392031ef030000";
    std::vector<unsigned char> bytes;
    for (size_t i = 0; hex[i] != 0; i += 2) {
        unsigned value = 0;
        std::from_chars(hex + i, hex + i + 2, value, 16);
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

std::string tycText(const StarRecord& r) { return std::string(r.tyc, sizeof r.tyc); }

StarRecord parsed(std::string_view line) {
    StarRecord record;
    std::string error;
    EXPECT_TRUE(parseTycho2Record(line, record, error)) << error;
    return record;
}

std::string parseError(std::string_view line) {
    StarRecord record;
    std::string error;
    EXPECT_FALSE(parseTycho2Record(line, record, error));
    return error;
}

// ---- One record ----

TEST(Tycho2Record, TheBuilderWritesTheFirstLineAsDistributed) {
    ASSERT_EQ(kFirstLine.size(), kTycho2RecordChars);
    EXPECT_EQ(tycho2Line(kFirstLineFields), kFirstLine);
    for (size_t f = 1; f < kTycho2Fields.size(); ++f)
        EXPECT_EQ(kTycho2Fields[f].firstColumn, kTycho2Fields[f - 1].lastColumn + 2) << f;
    EXPECT_EQ(kTycho2Fields.back().lastColumn, kTycho2RecordChars);
}

TEST(Tycho2Record, ReadsTheFirstRecordOfTheCatalogue) {
    StarRecord r = parsed(kFirstLine);
    EXPECT_EQ(r.raE8, 231'750'494);
    EXPECT_EQ(r.decE8, 223'184'345);
    EXPECT_EQ(bitsOf(r.bt), bitsOf(12.146f));
    EXPECT_EQ(bitsOf(r.vt), bitsOf(12.146f));
    EXPECT_EQ(bitsOf(r.pmRa), bitsOf(-16.3f));
    EXPECT_EQ(bitsOf(r.pmDec), bitsOf(-9.0f));
    EXPECT_EQ(tycText(r), "0001 00008 1");
    EXPECT_EQ(r.hip, 0);
}

TEST(Tycho2Record, RecordZeroComesOutByteForByte) {
    StarRecord r = parsed(recordZeroLine());
    std::vector<unsigned char> expected = recordZeroBytes();
    ASSERT_EQ(expected.size(), sizeof r);
    EXPECT_EQ(std::memcmp(&r, expected.data(), sizeof r), 0);
    EXPECT_EQ(cellOfPosition(r.raE8, r.decE8), 0u);
}

TEST(Tycho2Record, AnXStarTakesTheObservedPositionAndHasNoProperMotion) {
    StarRecord r = parsed(firstLineWith({{"TYC1 TYC2 TYC3", "9227 01028 1"},
                                         {"pflag", "X"},
                                         {"RAmdeg", ""},
                                         {"DEmdeg", ""},
                                         {"pmRA", ""},
                                         {"pmDE", ""},
                                         {"BTmag", ""},
                                         {"VTmag", "11.796"},
                                         {"RAdeg", "187.02457331"},
                                         {"DEdeg", "-62.35511200"}}));
    EXPECT_EQ(r.raE8, 18'702'457'331);
    EXPECT_EQ(r.decE8, -6'235'511'200);
    EXPECT_EQ(bitsOf(r.pmRa), kAbsentBits);
    EXPECT_EQ(bitsOf(r.pmDec), kAbsentBits);
    EXPECT_EQ(bitsOf(r.bt), kAbsentBits);
    EXPECT_EQ(bitsOf(r.vt), bitsOf(11.796f));
    EXPECT_EQ(tycText(r), "9227 01028 1");
}

TEST(Tycho2Record, APStarKeepsItsMeanPosition) {
    StarRecord r = parsed(firstLineWith({{"pflag", "P"}}));
    EXPECT_EQ(r.raE8, 231'750'494);
    EXPECT_EQ(bitsOf(r.pmRa), bitsOf(-16.3f));
}

TEST(Tycho2Record, ABlankMagnitudeIsAbsent) {
    StarRecord noVt = parsed(firstLineWith({{"VTmag", ""}, {"e_VTmag", ""}}));
    EXPECT_EQ(bitsOf(noVt.vt), kAbsentBits);
    EXPECT_EQ(bitsOf(noVt.bt), bitsOf(12.146f));
    StarRecord noBt = parsed(firstLineWith({{"BTmag", ""}, {"e_BTmag", ""}}));
    EXPECT_EQ(bitsOf(noBt.bt), kAbsentBits);
    EXPECT_EQ(bitsOf(noBt.vt), bitsOf(12.146f));
}

TEST(Tycho2Record, BlankProperMotionsAreBothAbsent) {
    StarRecord r = parsed(firstLineWith({{"pmRA", ""}, {"pmDE", ""}}));
    EXPECT_EQ(bitsOf(r.pmRa), kAbsentBits);
    EXPECT_EQ(bitsOf(r.pmDec), kAbsentBits);
}

TEST(Tycho2Record, TheHipFieldMayCarryCcdmLetters) {
    struct Case {
        std::string_view text;
        int32_t hip;
    } cases[] = {
        {"", 0},           {"  1007   ", 1007},  {"  1234AB ", 1234}, {"     1A  ", 1},
        {"120404   ", 120404}, {"  5678ABC", 5678}, {"1007     ", 1007},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(firstLineWith({{"HIP CCDM", c.text}})).hip, c.hip) << c.text;
}

TEST(Tycho2Record, TycPartsArePaddedToTwelveCharacters) {
    struct Case {
        std::string_view text, tyc;
    } cases[] = {
        {"9537 12121 3", "9537 12121 3"},
        {"   1     8 1", "0001 00008 1"},
        {"  42 00017 2", "0042 00017 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tycText(parsed(firstLineWith({{"TYC1 TYC2 TYC3", c.text}}))), c.tyc) << c.text;
}

TEST(Tycho2Record, PositionsAreExactAtTheEdgesOfTheirRanges) {
    struct Case {
        std::string_view ra, dec;
        int64_t raE8, decE8;
    } cases[] = {
        {"0.00000000", "-90.00000000", 0, -9'000'000'000},
        {"359.99999999", "90.00000000", 35'999'999'999, 9'000'000'000},
        {"0.00033949", "-0.00000451", 33'949, -451},
        {"189.39294500", "-0.00000000", 18'939'294'500, 0},
        // Read through a double and truncated, these would come out one unit short.
        {"0.29000000", "-0.57000000", 29'000'000, -57'000'000},
        {"4.35000000", "1.15000000", 435'000'000, 115'000'000},
    };
    for (const Case& c : cases) {
        StarRecord r = parsed(firstLineWith({{"RAmdeg", c.ra}, {"DEmdeg", c.dec}}));
        EXPECT_EQ(r.raE8, c.raE8) << c.ra;
        EXPECT_EQ(r.decE8, c.decE8) << c.dec;
    }
}

TEST(Tycho2Record, ErrorsNameTheField) {
    struct Case {
        FieldTexts changes;
        std::string_view error;
    } cases[] = {
        {{{"BTmag", "12.1x6"}}, "field BTmag: expected a number with 3 decimals, found \"12.1x6\""},
        {{{"VTmag", "12.15"}}, "field VTmag: expected a number with 3 decimals, found \" 12.15\""},
        {{{"VTmag", "1.2e1"}}, "field VTmag: expected a number with 3 decimals, found \" 1.2e1\""},
        {{{"BTmag", "", }, {"VTmag", ""}}, "field VTmag: blank, and BTmag is blank too"},
        {{{"pmRA", ""}}, "field pmRA: blank while pmDE is given"},
        {{{"pmDE", ""}}, "field pmDE: blank while pmRA is given"},
        {{{"pmDE", "-9.05"}}, "field pmDE: expected a number with 1 decimal, found \"  -9.05\""},
        {{{"pmRA", "inf"}}, "field pmRA: expected a number with 1 decimal, found \"    inf\""},
        {{{"pmRA", "+16.3"}}, "field pmRA: expected a number with 1 decimal, found \"  +16.3\""},
        {{{"RAmdeg", "360.00000000"}}, "field RAmdeg: \"360.00000000\" is outside 0 <= RA < 360"},
        {{{"RAmdeg", "-0.00000001"}}, "field RAmdeg: \" -0.00000001\" is outside 0 <= RA < 360"},
        {{{"DEmdeg", "90.00000001"}},
         "field DEmdeg: \" 90.00000001\" is outside -90 <= Dec <= 90"},
        {{{"DEmdeg", "-90.00000001"}},
         "field DEmdeg: \"-90.00000001\" is outside -90 <= Dec <= 90"},
        {{{"RAmdeg", "2.3175049"}},
         "field RAmdeg: expected a number with 8 decimals, found \"   2.3175049\""},
        {{{"RAmdeg", "2.317504940"}},
         "field RAmdeg: expected a number with 8 decimals, found \" 2.317504940\""},
        {{{"DEmdeg", "nan"}},
         "field DEmdeg: expected a number with 8 decimals, found \"         nan\""},
        {{{"RAmdeg", ""}}, "field RAmdeg: blank"},
        {{{"pflag", "X"}, {"RAdeg", ""}}, "field RAdeg: blank"},
        {{{"pflag", "Q"}}, "field pflag: expected ' ', 'P' or 'X', found \"Q\""},
        {{{"TYC1 TYC2 TYC3", "0000 00008 1"}}, "field TYC1: 0 is no TYC number"},
        {{{"TYC1 TYC2 TYC3", "0001 0000A 1"}},
         "field TYC2: expected a whole number, found \"0000A\""},
        {{{"TYC1 TYC2 TYC3", "0001 00008  "}}, "field TYC3: expected a whole number, found \" \""},
        {{{"TYC1 TYC2 TYC3", "0001-00008-1"}},
         "field TYC1 TYC2 TYC3: expected blanks in columns 5 and 11, found \"0001-00008-1\""},
        {{{"TYC1 TYC2 TYC3", "0001 0000811"}},
         "field TYC1 TYC2 TYC3: expected blanks in columns 5 and 11, found \"0001 0000811\""},
        {{{"BTmag", ".500"}}, "field BTmag: expected a number with 3 decimals, found \"  .500\""},
        {{{"VTmag", "-.500"}}, "field VTmag: expected a number with 3 decimals, found \" -.500\""},
        {{{"HIP CCDM", "  12x4   "}},
         "field HIP: expected a Hipparcos number with optional CCDM letters, found \"  12x4   \""},
        {{{"HIP CCDM", "      AB "}},
         "field HIP: expected a Hipparcos number with optional CCDM letters, found \"      AB \""},
        {{{"HIP CCDM", " 1007ABCD"}},
         "field HIP: expected a Hipparcos number with optional CCDM letters, found \" 1007ABCD\""},
        {{{"HIP CCDM", "     0   "}}, "field HIP: 0 is no Hipparcos number"},
    };
    for (const Case& c : cases) {
        std::string line = firstLineWith(c.changes);
        if (line.size() != kTycho2RecordChars) continue;  // the builder has reported the misfit
        EXPECT_EQ(parseError(line), c.error);
    }
}

TEST(Tycho2Record, ALineOfTheWrongShapeIsAnError) {
    std::string line(kFirstLine);
    EXPECT_EQ(parseError(line.substr(0, 205)), "record is 205 characters, expected 206");
    EXPECT_EQ(parseError(line + " "), "record is 207 characters, expected 206");
    EXPECT_EQ(parseError(""), "record is 0 characters, expected 206");
    std::string noSeparator = line;
    noSeparator[40] = ' ';  // column 41, after DEmdeg
    EXPECT_EQ(parseError(noSeparator), "field DEmdeg: expected '|' after it in column 41");
}

// ---- Rounding of magnitudes and proper motions ----

// "-12.345" for scaled -12345 with 3 decimals.
std::string decimalText(int64_t scaled, int decimals) {
    int64_t unit = decimals == 3 ? 1000 : 10;
    uint64_t magnitude = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / unit).ptr;
    std::string fraction = std::to_string(unit + static_cast<int64_t>(magnitude % unit)).substr(1);
    return (scaled < 0 ? "-" : "") + std::string(buffer, end) + "." + fraction;
}

// True when no binary32 lies nearer to scaled / 10^decimals than `value`. Long double holds the
// decimal closely enough: a binary32 midpoint is never a whole number of thousandths unless the
// value itself is a binary32.
bool isNearestFloat(float value, int64_t scaled, int decimals) {
    long double exact = static_cast<long double>(scaled) / (decimals == 3 ? 1000.0L : 10.0L);
    long double distance = std::fabs(static_cast<long double>(value) - exact);
    float up = std::nextafter(value, std::numeric_limits<float>::infinity());
    float down = std::nextafter(value, -std::numeric_limits<float>::infinity());
    return distance <= std::fabs(static_cast<long double>(up) - exact) &&
           distance <= std::fabs(static_cast<long double>(down) - exact);
}

TEST(Tycho2Rounding, EveryMagnitudeIsTheNearestBinary32) {
    std::string error;
    for (int64_t thousandths = -1'500; thousandths <= 20'000; ++thousandths) {
        std::string text = decimalText(thousandths, 3);
        float magnitude = 0;
        ASSERT_TRUE(parseMagnitude(text, magnitude, error)) << text << ": " << error;
        ASSERT_TRUE(isNearestFloat(magnitude, thousandths, 3)) << text;
    }
}

TEST(Tycho2Rounding, EveryProperMotionIsTheNearestBinary32) {
    std::string error;
    for (int64_t tenths = -60'000; tenths <= 110'000; ++tenths) {
        std::string text = decimalText(tenths, 1);
        float pm = 0;
        ASSERT_TRUE(parseProperMotionMasPerYear(text, pm, error)) << text << ": " << error;
        ASSERT_TRUE(isNearestFloat(pm, tenths, 1)) << text;
    }
}

TEST(Tycho2Rounding, NamedValuesAndSignedZero) {
    std::string error;
    float value = 1;
    ASSERT_TRUE(parseMagnitude(" 7.283", value, error));
    EXPECT_EQ(bitsOf(value), 0x40E90E56u);
    ASSERT_TRUE(parseProperMotionMasPerYear("   14.3", value, error));
    EXPECT_EQ(bitsOf(value), 0x4164CCCDu);
    ASSERT_TRUE(parseProperMotionMasPerYear("   -0.0", value, error));
    EXPECT_EQ(bitsOf(value), 0u);  // the binary32 of zero, not -0
    ASSERT_TRUE(parseMagnitude("      ", value, error));
    EXPECT_EQ(bitsOf(value), kAbsentBits);
}

// ---- Catalogue order ----

StarRecord orderedRecord(double raDeg, double decDeg, float bt, float vt, const char* tyc) {
    StarRecord r;
    std::memset(&r, 0, sizeof r);
    r.raE8 = std::llround(raDeg * 1e8);
    r.decE8 = std::llround(decDeg * 1e8);
    r.bt = bt;
    r.vt = vt;
    r.pmRa = r.pmDec = absentValue();
    std::memcpy(r.tyc, tyc, sizeof r.tyc);
    return r;
}

TEST(CatalogOrder, CellThenMagnitudeKeyThenTyc) {
    const float absent = absentValue();
    std::vector<StarRecord> records = {
        orderedRecord(359.5, 89.5, 9.0f, 9.0f, "4000 00001 1"),        // cell 2591
        orderedRecord(7.0, -87.0, 11.0f, 10.986f, "9502 00136 1"),     // cell 1, key 10.986
        orderedRecord(6.0, -86.0, 13.0f, 12.802f, "9502 00300 1"),     // cell 1, key 12.802
        orderedRecord(8.0, -88.0, 12.764f, absent, "9502 00200 1"),    // cell 1, key bt 12.764
        orderedRecord(9.0, -89.0, 11.5f, 10.986f, "9502 00041 1"),     // cell 1, key 10.986
        orderedRecord(3.0, -88.0, 8.0f, 7.213f, "9502 00209 1"),       // cell 0
        orderedRecord(6.5, -86.5, 13.0f, 12.727f, "9502 00250 1"),     // cell 1, key 12.727
        orderedRecord(2.0, 2.0, 12.0f, 10.986f, "0001 00008 1"),       // cell 1296
    };
    std::vector<uint32_t> index = assembleCatalog(records);
    std::vector<std::string> order;
    for (const StarRecord& r : records) order.push_back(tycText(r));
    EXPECT_EQ(order, (std::vector<std::string>{"9502 00209 1", "9502 00041 1", "9502 00136 1",
                                               "9502 00250 1", "9502 00200 1", "9502 00300 1",
                                               "0001 00008 1", "4000 00001 1"}));
    ASSERT_EQ(index.size(), kIndexEntryCount);
    for (uint32_t c = 0; c < kIndexEntryCount; ++c) {
        uint32_t expected = c == 0 ? 0 : c == 1 ? 1 : c <= 1296 ? 6 : c <= 2591 ? 7 : 8;
        ASSERT_EQ(index[c], expected) << "cell " << c;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_TRUE(catalogOrderLess(records[i - 1], records[i])) << i;
        EXPECT_FALSE(catalogOrderLess(records[i], records[i - 1])) << i;
    }
    EXPECT_FALSE(catalogOrderLess(records[2], records[2]));
}

// ---- Whole conversions on small folders ----

// A record line of the small test sky: TYC 1-n-1 near RA 100, Dec 10.
std::string smallSkyLine(int n) {
    std::string digits = std::to_string(n);
    std::string tyc = "0001 " + std::string(5 - digits.size(), '0') + digits + " 1";
    std::string ra = "100." + std::to_string(10'000'000 + n);
    return firstLineWith({{"TYC1 TYC2 TYC3", tyc}, {"RAmdeg", ra}, {"DEmdeg", "10.00000000"}});
}

// TYC 9537-309-1, which lies in cell 70.
std::string cellSeventyLine() {
    return firstLineWith({{"TYC1 TYC2 TYC3", "9537 00309 1"},
                          {"RAmdeg", "351.21574212"},
                          {"DEmdeg", "-88.96204133"},
                          {"pmRA", "-6.3"},
                          {"pmDE", "1.4"},
                          {"BTmag", "12.606"},
                          {"VTmag", "11.314"}});
}

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class ConverterFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("malvoran-converter-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "in");
        blob_ = (folder_ / "out.blob").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string in() const { return (folder_ / "in").string(); }

    void writePlain(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / "in" / name, std::ios::binary) << text;
    }

    void writeGzip(const std::string& name, const std::string& text) {
        gzFile out = gzopen((folder_ / "in" / name).string().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
                  static_cast<int>(text.size()));
        ASSERT_EQ(gzclose(out), Z_OK);
    }

    // The twenty files, each plain and holding the lines given for it, or empty.
    void writeTwentyFiles(const std::map<int, std::string>& contents) {
        for (int n = 0; n < 20; ++n) {
            auto found = contents.find(n);
            writePlain("tyc2.dat." + std::string(n < 10 ? "0" : "") + std::to_string(n),
                       found == contents.end() ? std::string() : found->second);
        }
    }

    // Runs a conversion expected to fail and returns its error; no output may remain.
    std::string failure(uint32_t expectedCount) {
        std::string error;
        EXPECT_FALSE(convertTycho2Folder(in(), blob_, expectedCount, error, nullptr));
        EXPECT_FALSE(fs::exists(blob_));
        EXPECT_FALSE(fs::exists(blob_ + ".part"));
        return error;
    }

    std::vector<unsigned char> blobBytes() const {
        std::ifstream file(blob_, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
    }

    fs::path folder_;
    std::string blob_;
};

// The index entries a three-record blob of record 0, TYC 9537-309-1 and TYC 1-8-1 must hold.
uint32_t threeRecordIndex(uint32_t c) { return c == 0 ? 0 : c <= 70 ? 1 : c <= 1296 ? 2 : 3; }

TEST_F(ConverterFiles, ConvertsTwentyFilesPlainAndGzipIntoAnOrderedBlob) {
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine)})}});
    fs::remove(folder_ / "in" / "tyc2.dat.00");
    writeGzip("tyc2.dat.00.gz", crlfLines({std::string(kFirstLine)}));
    // The last line without CR LF.
    writeGzip("tyc2.dat.19.gz", crlfLines({cellSeventyLine()}) + recordZeroLine());
    fs::remove(folder_ / "in" / "tyc2.dat.19");

    std::string error;
    ASSERT_TRUE(convertTycho2Folder(in(), blob_, 3, error, nullptr)) << error;
    std::vector<unsigned char> blob = blobBytes();
    ASSERT_EQ(blob.size(), kIndexBytes + 3 * kRecordBytes);
    for (uint32_t c = 0; c < kIndexEntryCount; ++c)
        ASSERT_EQ(readU32LE(blob.data() + 4 * c), threeRecordIndex(c)) << "cell " << c;
    std::vector<unsigned char> zero = recordZeroBytes();
    EXPECT_TRUE(std::equal(zero.begin(), zero.end(), blob.begin() + kIndexBytes));
    StarRecord second, third;
    std::memcpy(&second, blob.data() + kIndexBytes + kRecordBytes, sizeof second);
    std::memcpy(&third, blob.data() + kIndexBytes + 2 * kRecordBytes, sizeof third);
    EXPECT_EQ(tycText(second), "9537 00309 1");
    EXPECT_EQ(tycText(third), "0001 00008 1");
    EXPECT_FALSE(fs::exists(blob_ + ".part"));
}

TEST_F(ConverterFiles, ConvertsOneCatalogDat) {
    writeGzip("catalog.dat.gz",
              crlfLines({std::string(kFirstLine), cellSeventyLine(), recordZeroLine()}));
    std::string error;
    ASSERT_TRUE(convertTycho2Folder(in(), blob_, 3, error, nullptr)) << error;
    std::vector<unsigned char> blob = blobBytes();
    ASSERT_EQ(blob.size(), kIndexBytes + 3 * kRecordBytes);
    EXPECT_EQ(readU32LE(blob.data() + 4 * 70), 1u);
    EXPECT_EQ(readU32LE(blob.data() + 4 * 2592), 3u);
}

TEST_F(ConverterFiles, ATruncatedGzipFileIsAnError) {
    const std::string text =
        crlfLines({std::string(kFirstLine), smallSkyLine(20), smallSkyLine(21)});
    // Cut inside the trailer (all data there, the length missing), and inside the data.
    for (int cutBytes : {4, 60}) {
        writeTwentyFiles({});
        fs::remove(folder_ / "in" / "tyc2.dat.05");
        writeGzip("tyc2.dat.05.gz", text);
        fs::path gz = folder_ / "in" / "tyc2.dat.05.gz";
        fs::resize_file(gz, fs::file_size(gz) - cutBytes);
        std::string error = failure(3);
        EXPECT_EQ(error.rfind("tyc2.dat.05.gz: compressed data cut short after line ", 0), 0u)
            << error;
        EXPECT_NE(error.find("(truncated .gz file)"), std::string::npos) << error;
    }
}

TEST_F(ConverterFiles, DamagedGzipDataIsAnError) {
    writeTwentyFiles({});
    fs::remove(folder_ / "in" / "tyc2.dat.05");
    writeGzip("tyc2.dat.05.gz", crlfLines({std::string(kFirstLine)}));
    fs::path gz = folder_ / "in" / "tyc2.dat.05.gz";
    std::string bytes;
    {
        std::ifstream file(gz, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    bytes[bytes.size() - 6] ^= 0x55;  // inside the CRC of the trailer
    std::ofstream(gz, std::ios::binary) << bytes;
    std::string error = failure(1);
    EXPECT_EQ(error.rfind("tyc2.dat.05.gz: cannot read after line 0: ", 0), 0u) << error;
}

TEST_F(ConverterFiles, AMissingFileOfTheTwentyIsNamed) {
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine)})}});
    fs::remove(folder_ / "in" / "tyc2.dat.07");
    EXPECT_EQ(failure(1),
              "tyc2.dat.07: missing (neither it nor tyc2.dat.07.gz is in " + in() + ")");
}

TEST_F(ConverterFiles, AFolderWithoutTheCatalogueIsAnError) {
    writePlain("suppl_1.dat", "");
    EXPECT_EQ(failure(1),
              "no tyc2.dat.00 ... tyc2.dat.19 and no catalog.dat (plain or .gz) in " + in());
}

TEST_F(ConverterFiles, TheTotalMustBeTheExpectedCount) {
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine), smallSkyLine(20)})},
                      {11, crlfLines({smallSkyLine(21)})}});
    // Each file's count follows, so the odd file shows.
    std::string counts = "; records in each file:";
    for (int n = 0; n < 20; ++n)
        counts += "\n  tyc2.dat." + std::string(n < 10 ? "0" : "") + std::to_string(n) + " " +
                  (n == 0 ? "2" : n == 11 ? "1" : "0");
    EXPECT_EQ(failure(4), "read 3 records in " + in() + ", expected 4" + counts);
    EXPECT_EQ(failure(2), "read 3 records in " + in() + ", expected 2" + counts);
}

TEST_F(ConverterFiles, ADuplicateTycIsNamedWhereItRecurs) {
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine), smallSkyLine(20)})},
                      {4, crlfLines({smallSkyLine(21), smallSkyLine(20)})}});
    EXPECT_EQ(failure(4),
              "tyc2.dat.04:2: field TYC1 TYC2 TYC3: TYC 1-20-1 already read at tyc2.dat.00:2");
}

TEST_F(ConverterFiles, IdentifiersDifferingOnlyInTheirLastPartAreDistinct) {
    // TYC 1-20-1 and TYC 1-20-2: the same first two parts, different stars.
    std::string second = smallSkyLine(20);
    second.replace(11, 1, "2");
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine), smallSkyLine(20)})}, {7, crlfLines({second})}});
    std::string error;
    EXPECT_TRUE(convertTycho2Folder(in(), blob_, 3, error, nullptr)) << error;
}

TEST_F(ConverterFiles, LineErrorsNameFileLineAndField) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {crlfLines({smallSkyLine(20), firstLineWith({{"BTmag", "12.1x6"}})}),
         "tyc2.dat.03:2: field BTmag: expected a number with 3 decimals, found \"12.1x6\""},
        {crlfLines({smallSkyLine(20), firstLineWith({{"pmDE", ""}})}),
         "tyc2.dat.03:2: field pmDE: blank while pmRA is given"},
        // A CR anywhere but just before an LF: a line end of another system, or damage.
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine) + "\r" + smallSkyLine(21) + "\r\n",
         "tyc2.dat.03:2: carriage return without line feed in column 207"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine) + "\r",
         "tyc2.dat.03:2: carriage return without line feed in column 207"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine) + "\r\r\n",
         "tyc2.dat.03:2: carriage return without line feed in column 207"},
        {crlfLines({smallSkyLine(20), std::string(kFirstLine.substr(0, 100)) + "\r" +
                                          std::string(kFirstLine.substr(101))}),
         "tyc2.dat.03:2: carriage return without line feed in column 101"},
        {crlfLines({smallSkyLine(20)}) + "\r" + std::string(kFirstLine) + "\n",
         "tyc2.dat.03:2: carriage return without line feed in column 1"},
        {crlfLines({smallSkyLine(20), std::string(kFirstLine.substr(0, 200))}),
         "tyc2.dat.03:2: record is 200 characters, expected 206"},
        {crlfLines({smallSkyLine(20), std::string(kFirstLine) + "|"}),
         "tyc2.dat.03:2: record is 207 characters, expected 206"},
        {crlfLines({smallSkyLine(20), std::string(kFirstLine) + std::string(500, ' ')}),
         "tyc2.dat.03:2: record is 706 characters, expected 206"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine) + std::string(500, ' '),
         "tyc2.dat.03:2: line longer than 206 characters and its line end"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine.substr(0, 205)) + "\n",
         "tyc2.dat.03:2: record is 205 characters, expected 206"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine) + " \n",
         "tyc2.dat.03:2: record is 207 characters, expected 206"},
        {crlfLines({smallSkyLine(20), smallSkyLine(21), smallSkyLine(20)}),
         "tyc2.dat.03:3: field TYC1 TYC2 TYC3: TYC 1-20-1 already read at tyc2.dat.03:1"},
        {crlfLines({smallSkyLine(20), ""}), "tyc2.dat.03:2: record is 0 characters, expected 206"},
        {crlfLines({smallSkyLine(20)}) + std::string(kFirstLine.substr(0, 150)),
         "tyc2.dat.03:2: record is 150 characters, expected 206"},
    };
    for (const Case& c : cases) {
        writeTwentyFiles({{3, c.text}});
        EXPECT_EQ(failure(2), c.error);
    }
}

// The same records with LF or CR LF after each line, by file or by line, plain or gzip, the
// last line with or without its end: one blob.
TEST_F(ConverterFiles, LfAndCrLfLineEndsGiveTheSameBlob) {
    const std::map<int, std::vector<std::string>> lines = {
        {0, {std::string(kFirstLine), smallSkyLine(20)}},
        {5, {cellSeventyLine(), smallSkyLine(21), smallSkyLine(22)}},
        {19, {recordZeroLine()}},
    };
    // The ending of line `line` of file `file`; "" for none.
    using Ending = std::string (*)(int file, size_t line, bool last);
    struct Variant {
        const char* name;
        Ending ending;
    } variants[] = {
        {"CR LF", [](int, size_t, bool) -> std::string { return "\r\n"; }},
        {"LF", [](int, size_t, bool) -> std::string { return "\n"; }},
        {"LF in file 5 only", [](int f, size_t, bool) -> std::string { return f == 5 ? "\n" : "\r\n"; }},
        {"CR LF in file 5 only", [](int f, size_t, bool) -> std::string { return f == 5 ? "\r\n" : "\n"; }},
        {"alternating lines", [](int, size_t l, bool) -> std::string { return l % 2 ? "\n" : "\r\n"; }},
        {"LF, last lines without end",
         [](int, size_t, bool last) -> std::string { return last ? "" : "\n"; }},
    };
    std::vector<unsigned char> first;
    for (const Variant& v : variants) {
        writeTwentyFiles({});
        for (const auto& [file, fileLines] : lines) {
            std::string text;
            for (size_t l = 0; l < fileLines.size(); ++l)
                text += fileLines[l] + v.ending(file, l, l + 1 == fileLines.size());
            const std::string name = "tyc2.dat." + std::string(file < 10 ? "0" : "") + std::to_string(file);
            if (file == 5) {
                fs::remove(folder_ / "in" / name);
                writeGzip(name + ".gz", text);
            } else {
                writePlain(name, text);
            }
        }
        std::string error;
        ASSERT_TRUE(convertTycho2Folder(in(), blob_, 6, error, nullptr)) << v.name << ": " << error;
        std::vector<unsigned char> blob = blobBytes();
        ASSERT_EQ(blob.size(), kIndexBytes + 6 * kRecordBytes) << v.name;
        if (first.empty()) first = blob;
        EXPECT_TRUE(blob == first) << v.name << " gives another blob than " << variants[0].name;
        fs::remove(folder_ / "in" / "tyc2.dat.05.gz");
    }
}

TEST_F(ConverterFiles, AFileStopsAtItsBoundOnRecords) {
    writePlain("tyc2.dat.04", crlfLines({smallSkyLine(20), smallSkyLine(21), smallSkyLine(22)}));
    const std::string path = (folder_ / "in" / "tyc2.dat.04").string();
    std::vector<uint32_t> lines;
    auto keepLine = [&](const StarRecord&, uint32_t line) { lines.push_back(line); };
    uint32_t count = 0;
    std::string error;
    EXPECT_FALSE(scanTycho2File(path, 2, keepLine, count, error));
    EXPECT_EQ(error, "tyc2.dat.04:3: more records than a file of the catalogue holds (at most 2)");
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lines, (std::vector<uint32_t>{1, 2}));
    lines.clear();
    EXPECT_TRUE(scanTycho2File(path, 3, keepLine, count, error)) << error;
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(lines, (std::vector<uint32_t>{1, 2, 3}));

    EXPECT_EQ(tycho2MaxRecords("/cache/tyc2.dat.04.gz"), kTycho2PartMaxRecords);
    EXPECT_EQ(tycho2MaxRecords("tyc2.dat.19"), kTycho2PartMaxRecords);
    EXPECT_EQ(tycho2MaxRecords("/data/catalog.dat.gz"), kRecordCount);
}

// A file that would inflate to 8 MiB, whose gzip trailer is damaged too: the reading stops at
// its first line, long before the damage, so it never inflates the rest.
TEST_F(ConverterFiles, ReadingStopsAtTheFirstBadLineWithoutInflatingTheRest) {
    writeGzip("tyc2.dat.05.gz", crlfLines({smallSkyLine(20)}) + std::string(8 << 20, 'x'));
    fs::path gz = folder_ / "in" / "tyc2.dat.05.gz";
    std::string bytes;
    {
        std::ifstream file(gz, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_LT(bytes.size(), size_t{1} << 20);
    bytes[bytes.size() - 6] ^= 0x55;  // inside the CRC of the trailer
    std::ofstream(gz, std::ios::binary) << bytes;
    uint32_t count = 0;
    std::string error;
    EXPECT_FALSE(scanTycho2File(gz.string(), kTycho2PartMaxRecords, [](const StarRecord&, uint32_t) {},
                                count, error));
    EXPECT_EQ(error, "tyc2.dat.05.gz:2: line longer than 206 characters and its line end");
    EXPECT_EQ(count, 1u);
}

// The checks of a conversion without the records: each file's count, the total, no TYC twice
// across files.
TEST_F(ConverterFiles, CheckingAFolderGivesEachFilesCount) {
    std::vector<std::pair<std::string, uint32_t>> counts;
    std::string error;
    auto countOf = [&](const std::string& name) {
        for (const auto& [file, count] : counts)
            if (file == name) return count;
        return UINT32_MAX;
    };
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine), smallSkyLine(20)})},
                      {11, crlfLines({smallSkyLine(21)})}});
    EXPECT_TRUE(checkTycho2Folder(in(), 3, counts, error)) << error;
    ASSERT_EQ(counts.size(), 20u);
    EXPECT_EQ(countOf("tyc2.dat.00"), 2u);
    EXPECT_EQ(countOf("tyc2.dat.11"), 1u);
    EXPECT_EQ(countOf("tyc2.dat.12"), 0u);

    EXPECT_FALSE(checkTycho2Folder(in(), 4, counts, error));
    EXPECT_EQ(error, "read 3 records in " + in() + ", expected 4");
    ASSERT_EQ(counts.size(), 20u);
    EXPECT_EQ(countOf("tyc2.dat.00"), 2u);
    EXPECT_EQ(countOf("tyc2.dat.11"), 1u);

    // Counts right, one TYC in two files.
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine), smallSkyLine(20)})},
                      {11, crlfLines({smallSkyLine(21), smallSkyLine(20)})}});
    EXPECT_FALSE(checkTycho2Folder(in(), 4, counts, error));
    EXPECT_EQ(error, "tyc2.dat.11:2: field TYC1 TYC2 TYC3: TYC 1-20-1 already read at tyc2.dat.00:2");

    // A bad line stops the check; the counts go as far as the reading went.
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine)})},
                      {3, crlfLines({smallSkyLine(21), firstLineWith({{"pmDE", ""}})})}});
    EXPECT_FALSE(checkTycho2Folder(in(), 3, counts, error));
    EXPECT_EQ(error, "tyc2.dat.03:2: field pmDE: blank while pmRA is given");
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[3], (std::pair<std::string, uint32_t>{"tyc2.dat.03", 1}));
}

// Writes a blob under a 64 KiB file-size limit, which makes every write past it fail as a
// full disk would, and exits with 0 when that gave an error and left no file. Runs in a
// child process so the limit stays there.
[[noreturn]] void writeToFullDisk(const std::string& blob) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<StarRecord> records(3000);
    std::vector<uint32_t> index(kIndexEntryCount, 0);
    std::string error;
    const bool written = writeCatalogBlob(blob, index, records, error);
    const bool clean = !fs::exists(blob) && !fs::exists(blob + ".part");
    std::fprintf(stderr, "%s", error.c_str());
    std::exit(!written && clean ? 0 : 1);
}

TEST_F(ConverterFiles, AFullDestinationLeavesNothing) {
    EXPECT_EXIT(writeToFullDisk(blob_), ::testing::ExitedWithCode(0), "cannot write .*\\.part: File too large");
}

TEST_F(ConverterFiles, AnUnwritableDestinationLeavesNothing) {
    writeTwentyFiles({{0, crlfLines({std::string(kFirstLine)})}});
    std::string error;
    const std::string inMissingFolder = (folder_ / "missing" / "out.blob").string();
    EXPECT_FALSE(convertTycho2Folder(in(), inMissingFolder, 1, error, nullptr));
    EXPECT_EQ(error.rfind("cannot create " + inMissingFolder + ".part: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(folder_ / "missing"));

    // A folder or a device in the way is never replaced, and nothing is written beside it.
    fs::create_directories(blob_);
    EXPECT_FALSE(convertTycho2Folder(in(), blob_, 1, error, nullptr));
    EXPECT_EQ(error, blob_ + " exists and is not a regular file");
    EXPECT_TRUE(fs::is_directory(blob_));
    EXPECT_FALSE(fs::exists(blob_ + ".part"));

    if (fs::is_character_file("/dev/full")) {
        EXPECT_FALSE(convertTycho2Folder(in(), "/dev/full", 1, error, nullptr));
        EXPECT_EQ(error, "/dev/full exists and is not a regular file");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
        EXPECT_FALSE(fs::exists("/dev/full.part"));
    }
}

}  // namespace

// ---- The writer of the public format, the converter's inverse ----

namespace {

TEST(Tycho2Writer, AHipparcosNumberStandsInColumns143To148WithTheCcdmBlank) {
    const struct {
        int32_t hip;
        std::string_view columns143To151;
    } cases[] = {{1007, "  1007   "}, {120'404, "120404   "}, {1, "     1   "}, {0, "         "}};
    for (const auto& c : cases) {
        StarRecord record = parsed(recordZeroLine());
        record.hip = c.hip;
        std::string line, error;
        ASSERT_TRUE(formatTycho2Line(record, line, error)) << error;
        EXPECT_EQ(line.substr(142, 9), c.columns143To151) << c.hip;
        EXPECT_EQ(line[141], '|');
        EXPECT_EQ(line[151], '|');
    }
}

TEST_F(ConverterFiles, TheWrittenFilesHoldTheRecordsInAscendingTycOrder) {
    // Given out of order, in the order of a blob (cell, then magnitude).
    std::vector<StarRecord> records;
    for (std::string_view tyc : {"9502 00209 1", "0001 00008 2", "0001 00008 1", "4000 10000 1", "0001 00010 1"})
        records.push_back(parsed(firstLineWith({{"TYC1 TYC2 TYC3", tyc}})));
    std::string error;
    ASSERT_TRUE(writeTycho2Files(records, in(), error)) << error;
    gzFile file = gzopen((folder_ / "in" / "tyc2.dat.00.gz").string().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string text(8192, '\0');
    text.resize(static_cast<size_t>(gzread(file, text.data(), static_cast<unsigned>(text.size()))));
    gzclose(file);
    std::vector<std::string> tycs;
    for (size_t at = 0; at < text.size(); at += kTycho2RecordChars + 2) tycs.push_back(text.substr(at, 12));
    EXPECT_EQ(tycs, (std::vector<std::string>{"0001 00008 1", "0001 00008 2", "0001 00010 1", "4000 10000 1",
                                              "9502 00209 1"}));
}

}  // namespace
