// The Tycho-2 Supplement 1 converter: two published records read value by value, the carry from
// J1991.25 to J2000.0 against ERFA, the line checks of whole files, the supplement blob's order
// and layout, and the public-format writer.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "catalog/supplement_layout.h"
#include "search/proper_motion.h"
#include "tools/suppl1_epoch.h"
#include "tools/suppl1_file.h"
#include "tools/suppl1_record.h"
#include "tools/supplement_blob.h"
#include "tools/supplement_writer.h"

namespace {

namespace fs = std::filesystem;

// ---- The published records ----

// Two records of Tycho-2 Supplement 1 exactly as published, CR LF included: CDS catalogue I/259
// (Høg et al. 2000), file suppl_1.dat. TYC 2-580-1 is a Tycho-1 star without proper motion;
// TYC 2-1127-2 is HIP 1397 B, whose VTmag column holds Hp.
const std::string kFixturePath = std::string(MALVORAN_TEST_DATA_DIR) + "/suppl-1-records.dat";

std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The fixture's two lines without their CR LF.
std::vector<std::string> fixtureLines() {
    const std::string text = fileText(kFixturePath);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string tycText(const StarRecord& r) { return std::string(r.tyc, sizeof r.tyc); }
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

SupplementStar parsed(std::string_view line) {
    SupplementStar star;
    std::string error;
    EXPECT_TRUE(parseSuppl1Record(line, star, error)) << error;
    return star;
}

std::string parseError(std::string_view line) {
    SupplementStar star;
    std::string error;
    EXPECT_FALSE(parseSuppl1Record(line, star, error)) << line;
    return error;
}

// A line with the field of this label replaced by `text`, right-aligned in its columns.
std::string withField(std::string line, std::string_view label, std::string_view text) {
    for (const Tycho2Field& field : kSuppl1Fields) {
        if (field.label != label) continue;
        const size_t width = field.lastColumn - field.firstColumn + 1;
        EXPECT_LE(text.size(), width) << label;
        line.replace(field.firstColumn - 1, width, std::string(width - std::min(width, text.size()), ' ') + std::string(text));
        return line;
    }
    ADD_FAILURE() << "no field " << label;
    return line;
}

std::string withFields(std::string line, const std::map<std::string_view, std::string_view>& changes) {
    for (const auto& [label, text] : changes) line = withField(line, label, text);
    return line;
}

// Where ERFA puts a star given at J1991.25 after `years`: eraPmpx with zero parallax and
// radial velocity, the observer at the barycentre; it wants the motion in RA itself.
void erfaPlace(double raDeg, double decDeg, double pmRaCosDec, double pmDec, double years, double& ra,
               double& dec) {
    const double pr = pmRaCosDec * ERFA_DMAS2R / std::cos(decDeg * ERFA_DD2R);
    double observer[3] = {0, 0, 0}, direction[3];
    eraPmpx(raDeg * ERFA_DD2R, decDeg * ERFA_DD2R, pr, pmDec * ERFA_DMAS2R, 0.0, 0.0, years, observer, direction);
    eraC2s(direction, &ra, &dec);
    ra = eraAnp(ra);
}

TEST(Suppl1Record, TheFieldTableCoversTheRecord) {
    for (size_t f = 1; f < kSuppl1Fields.size(); ++f)
        EXPECT_EQ(kSuppl1Fields[f].firstColumn, kSuppl1Fields[f - 1].lastColumn + 2) << kSuppl1Fields[f].label;
    EXPECT_EQ(kSuppl1Fields.front().firstColumn, 1u);
    EXPECT_EQ(kSuppl1Fields.back().lastColumn, kSuppl1RecordChars);
    const std::vector<std::string> lines = fixtureLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fileText(kFixturePath).size(), 2 * (kSuppl1RecordChars + 2));
}

TEST(Suppl1Record, ATycho1StarWithoutProperMotionKeepsItsPosition) {
    const SupplementStar s = parsed(fixtureLines().at(0));
    EXPECT_EQ(tycText(s.record), "0002 00580 1");
    EXPECT_EQ(s.record.raE8, 303'708'871);
    EXPECT_EQ(s.record.decE8, 157'351'477);
    EXPECT_EQ(bitsOf(s.record.bt), bitsOf(11.688f));
    EXPECT_EQ(bitsOf(s.record.vt), bitsOf(11.171f));
    EXPECT_EQ(bitsOf(s.record.pmRa), kAbsentBits);
    EXPECT_EQ(bitsOf(s.record.pmDec), kAbsentBits);
    EXPECT_EQ(s.record.hip, 0);
    EXPECT_EQ(bitsOf(s.hp), kAbsentBits);
}

TEST(Suppl1Record, AHipparcosStarCarriesHpAndMovesToJ2000) {
    const SupplementStar s = parsed(fixtureLines().at(1));
    EXPECT_EQ(tycText(s.record), "0002 01127 2");
    EXPECT_EQ(bitsOf(s.record.bt), kAbsentBits);
    EXPECT_EQ(bitsOf(s.record.vt), kAbsentBits);  // the column held Hp, which is no VT
    EXPECT_EQ(bitsOf(s.hp), bitsOf(10.279f));
    EXPECT_EQ(bitsOf(s.record.pmRa), bitsOf(-32.1f));
    EXPECT_EQ(bitsOf(s.record.pmDec), bitsOf(-9.1f));
    EXPECT_EQ(s.record.hip, 1397);  // the CCDM letter B is not kept

    // The position, 4.36837051 +0.31948829 at J1991.25, is ERFA's place at J2000.0 rounded to
    // 1e-8 deg; ERFA's lies well clear of a rounding midpoint, so the integers are certain.
    double ra, dec;
    erfaPlace(4.36837051, 0.31948829, -32.1, -9.1, 8.75, ra, dec);
    const double raE8 = ra / ERFA_DD2R * 1e8, decE8 = dec / ERFA_DD2R * 1e8;
    ASSERT_GT(std::fabs(raE8 - std::floor(raE8) - 0.5), 0.01);
    ASSERT_GT(std::fabs(decE8 - std::floor(decE8) - 0.5), 0.01);
    EXPECT_EQ(s.record.raE8, std::llround(raE8));
    EXPECT_EQ(s.record.decE8, std::llround(decE8));
    // It moved: about 0.28" west and 0.08" south.
    EXPECT_LT(s.record.raE8, 436'837'051 - 7'000);
    EXPECT_LT(s.record.decE8, 31'948'829 - 2'000);
}

TEST(Suppl1Record, TheCarryToJ2000AgreesWithErfaWithinAMicroarcsecond) {
    struct Case {
        PositionE8 at1991;
        float pmRa, pmDec;
    } cases[] = {
        {{436'837'051, 31'948'829}, -32.1f, -9.1f},            // TYC 2-1127-2
        {{10'128'990'000, -1'671'400'000}, -546.0f, -1223.1f},  // a fast bright star
        {{100, 8'999'000'000}, 5000.0f, -3000.0f},              // next to the north pole
        {{18'000'000'000, -8'999'900'000}, 10300.0f, 10300.0f},  // carried over the south pole
        {{35'999'999'900, -50'000'000}, 8000.0f, 100.0f},       // forward across RA 360
        {{50, 1'000'000'000}, -8000.0f, 0.0f},                  // back across RA 0
        {{25'000'000'000, 3'000'000'000}, 1.5f, -2.3f},         // an ordinary slow star
    };
    for (const Case& c : cases) {
        const PositionE8 stored = carryToJ2000(c.at1991, c.pmRa, c.pmDec);
        double ra, dec;
        erfaPlace(c.at1991.raE8 * 1e-8, c.at1991.decE8 * 1e-8, c.pmRa, c.pmDec, 8.75, ra, dec);
        // Rounding to 1e-8 deg moves a position by at most half a step in each coordinate.
        const double halfStep = 0.5e-8 * ERFA_DD2R;
        const double roundingBound = std::hypot(halfStep * std::cos(dec), halfStep);
        const double apart = eraSeps(stored.raE8 * 1e-8 * ERFA_DD2R, stored.decE8 * 1e-8 * ERFA_DD2R, ra, dec);
        EXPECT_LT(apart, roundingBound + ERFA_DAS2R * 1e-6)
            << c.at1991.raE8 << " " << c.at1991.decE8 << ": " << apart / ERFA_DAS2R * 1e6 << " uas";
        EXPECT_GE(stored.raE8, 0);
        EXPECT_LT(stored.raE8, kFullCircleE8);
    }
}

TEST(Suppl1Record, OtherMagnitudeFlagsAndAComponentLetter) {
    const std::string tycho1 = fixtureLines().at(0), hipparcos = fixtureLines().at(1);
    const SupplementStar onlyBt = parsed(withFields(tycho1, {{"mflag", "B"}, {"VTmag", ""}, {"e_VTmag", ""}}));
    EXPECT_EQ(bitsOf(onlyBt.record.bt), bitsOf(11.688f));
    EXPECT_EQ(bitsOf(onlyBt.record.vt), kAbsentBits);
    EXPECT_EQ(bitsOf(onlyBt.hp), kAbsentBits);
    const SupplementStar onlyVt = parsed(withFields(tycho1, {{"mflag", "V"}, {"BTmag", ""}, {"e_BTmag", ""}}));
    EXPECT_EQ(bitsOf(onlyVt.record.bt), kAbsentBits);
    EXPECT_EQ(bitsOf(onlyVt.record.vt), bitsOf(11.171f));
    EXPECT_EQ(parsed(withField(hipparcos, "HIP CCDM", "120404 ")).record.hip, 120404);
    EXPECT_EQ(parsed(withField(hipparcos, "HIP CCDM", "     1A")).record.hip, 1);
    const SupplementStar south = parsed(withField(tycho1, "DEdeg", "-00.00000451"));
    EXPECT_EQ(south.record.decE8, -451);
    EXPECT_EQ(parsed(withField(tycho1, "RAdeg", "359.99999999")).record.raE8, 35'999'999'999);
    EXPECT_EQ(parsed(withField(tycho1, "DEdeg", "+90.00000000")).record.decE8, 9'000'000'000);
}

TEST(Suppl1Record, ErrorsNameTheField) {
    const std::string tycho1 = fixtureLines().at(0), hipparcos = fixtureLines().at(1);
    std::string noSeparator = tycho1;
    noSeparator[40] = ' ';  // column 41, after DEdeg
    struct Case {
        std::string line;
        std::string_view error;
    } cases[] = {
        {withField(tycho1, "flag", "X"), "field flag: expected 'H' or 'T', found \"X\""},
        {withField(tycho1, "DEdeg", "01.57351477"),
         "field DEdeg: expected a sign, '+' or '-', then the number, found \" 01.57351477\""},
        {withField(tycho1, "DEdeg", "+-01.5735147"),
         "field DEdeg: expected a sign, '+' or '-', then the number, found \"+-01.5735147\""},
        {withField(tycho1, "DEdeg", "+01.5735147"),
         "field DEdeg: expected a sign, '+' or '-', then the number, found \" +01.5735147\""},
        {withField(tycho1, "DEdeg", "+01.5735147x"),
         "field DEdeg: expected a signed number with 8 decimals, found \"+01.5735147x\""},
        {withField(tycho1, "DEdeg", "+001.5735147"),
         "field DEdeg: expected a signed number with 8 decimals, found \"+001.5735147\""},
        {withField(tycho1, "DEdeg", "+90.00000001"), "field DEdeg: \"+90.00000001\" is outside -90 <= Dec <= 90"},
        {withField(tycho1, "DEdeg", ""), "field DEdeg: blank"},
        {withField(tycho1, "RAdeg", "360.00000000"), "field RAdeg: \"360.00000000\" is outside 0 <= RA < 360"},
        {withField(tycho1, "RAdeg", "+03.03708871"),
         "field RAdeg: expected a number with 8 decimals, found \"+03.03708871\""},
        {withField(tycho1, "RAdeg", ""), "field RAdeg: blank"},
        {withField(hipparcos, "pmRA", ""), "field pmRA: blank while pmDE is given"},
        {withField(hipparcos, "pmDE", ""), "field pmDE: blank while pmRA is given"},
        {withField(hipparcos, "pmDE", "-9.15"), "field pmDE: expected a number with 1 decimal, found \"  -9.15\""},
        {withField(hipparcos, "e_pmRA", "8.2x"), "field e_pmRA: expected a number with 1 decimal, found \" 8.2x\""},
        {withField(tycho1, "mflag", "h"), "field mflag: expected a blank or a capital letter, found \"h\""},
        {withField(hipparcos, "BTmag", "10.500"), "field BTmag: given, while mflag H says the star has only Hp"},
        {withField(hipparcos, "VTmag", ""), "field VTmag: blank, while mflag H says it holds Hp"},
        {withFields(tycho1, {{"BTmag", ""}, {"VTmag", ""}}), "field VTmag: blank, and BTmag is blank too"},
        {withField(tycho1, "BTmag", "11.6x8"), "field BTmag: expected a number with 3 decimals, found \"11.6x8\""},
        {withField(tycho1, "e_BTmag", "0.12"), "field e_BTmag: expected a number with 3 decimals, found \" 0.12\""},
        {withField(tycho1, "prox", "7x"), "field prox: expected a whole number, found \" 7x\""},
        {withField(tycho1, "TYC", "X"), "field TYC: expected a blank or 'T', found \"X\""},
        {withField(hipparcos, "HIP CCDM", "13x7B"), "field HIP: expected a Hipparcos number, found \"  13x7\""},
        {withField(hipparcos, "HIP CCDM", "0B"), "field HIP: 0 is no Hipparcos number"},
        {withField(hipparcos, "HIP CCDM", "B"), "field CCDM: component letter \"B\" without a Hipparcos number"},
        {withField(hipparcos, "HIP CCDM", "1397b"), "field CCDM: expected a blank or a component letter, found \"b\""},
        {withField(tycho1, "TYC1 TYC2 TYC3", "0000 00580 1"), "field TYC1: 0 is no TYC number"},
        {withField(tycho1, "TYC1 TYC2 TYC3", "0002-00580-1"),
         "field TYC1 TYC2 TYC3: expected blanks in columns 5 and 11, found \"0002-00580-1\""},
        {noSeparator, "field DEdeg: expected '|' after it in column 41"},
        {tycho1.substr(0, 121), "record is 121 characters, expected 122"},
        {tycho1 + " ", "record is 123 characters, expected 122"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.line), c.error) << c.line;
}

// ---- The order inside a cell ----

StarRecord cellRecord(float bt, float vt, const char* tyc) {
    StarRecord r;
    std::memset(&r, 0, sizeof r);
    r.raE8 = 10'000'000'000;  // every one in cell 18 x 72 + 20
    r.decE8 = 100'000'000;
    r.bt = bt;
    r.vt = vt;
    r.pmRa = r.pmDec = absentValue();
    std::memcpy(r.tyc, tyc, sizeof r.tyc);
    return r;
}

TEST(SupplementOrder, VtElseBtElseHpThenTyc) {
    const float absent = absentValue();
    std::vector<SupplementStar> stars = {
        {cellRecord(absent, absent, "0005 00001 1"), 9.0f},   // Hp 9.0
        {cellRecord(8.5f, 9.0f, "0004 00001 1"), absent},     // VT 9.0, ties with the Hp above
        {cellRecord(9.5f, absent, "0003 00001 1"), absent},   // BT 9.5
        {cellRecord(absent, absent, "0002 00001 1"), -1.46f}, // Hp -1.46, the brightest
        {cellRecord(absent, 9.25f, "0001 00001 1"), absent},  // VT 9.25
    };
    stars.push_back({cellRecord(absent, absent, "0006 00001 1"), 1.0f});
    stars.back().record.decE8 = -100'000'000;  // an earlier cell: first whatever its magnitude
    const std::vector<uint32_t> index = assembleSupplement(stars);
    std::vector<std::string> order;
    for (const SupplementStar& s : stars) order.push_back(tycText(s.record));
    EXPECT_EQ(order, (std::vector<std::string>{"0006 00001 1", "0002 00001 1", "0004 00001 1", "0005 00001 1",
                                               "0001 00001 1", "0003 00001 1"}));
    const uint32_t southCell = cellOfPosition(10'000'000'000, -100'000'000);
    const uint32_t northCell = cellOfPosition(10'000'000'000, 100'000'000);
    ASSERT_EQ(index.size(), kIndexEntryCount);
    for (uint32_t c = 0; c < kIndexEntryCount; ++c)
        ASSERT_EQ(index[c], c <= southCell ? 0u : c <= northCell ? 1u : 6u) << "cell " << c;
    for (size_t i = 1; i < stars.size(); ++i) {
        EXPECT_TRUE(supplementOrderLess(stars[i - 1], stars[i])) << i;
        EXPECT_FALSE(supplementOrderLess(stars[i], stars[i - 1])) << i;
    }
}

// ---- Whole files ----

class Suppl1Files : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("malvoran-suppl1-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        blob_ = (folder_ / "supplement.blob").string();
        lines_ = fixtureLines();
        ASSERT_EQ(lines_.size(), 2u);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string writePlain(const std::string& text, const std::string& name = "suppl_1.dat") {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::string writeGzip(const std::string& text, const std::string& name = "suppl_1.dat.gz") {
        const fs::path path = folder_ / name;
        gzFile out = gzopen(path.string().c_str(), "wb");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
        EXPECT_EQ(gzclose(out), Z_OK);
        return path.string();
    }

    // A conversion expected to fail: its error; no output may remain.
    std::string failure(const std::string& path, uint32_t expectedCount) {
        std::string error;
        EXPECT_FALSE(convertSuppl1File(path, blob_, expectedCount, error, nullptr));
        EXPECT_FALSE(fs::exists(blob_));
        EXPECT_FALSE(fs::exists(blob_ + ".part"));
        return error;
    }

    std::vector<unsigned char> converted(const std::string& path, uint32_t expectedCount) {
        std::string error;
        EXPECT_TRUE(convertSuppl1File(path, blob_, expectedCount, error, nullptr)) << error;
        const std::string text = fileText(blob_);
        fs::remove(blob_);
        return std::vector<unsigned char>(text.begin(), text.end());
    }

    fs::path folder_;
    std::string blob_;
    std::vector<std::string> lines_;
};

TEST_F(Suppl1Files, ThePublishedRecordsMakeABlobOfTheLayout) {
    const std::vector<unsigned char> blob = converted(kFixturePath, 2);
    ASSERT_EQ(blob.size(), supplementBlobBytes(2));
    ASSERT_EQ(blob.size(), kIndexBytes + 2 * (kRecordBytes + kSupplementHpBytes));
    // Both lie in cell 1296 (RA 0-5, Dec 0-5); Hp 10.279 comes before VT 11.171.
    for (uint32_t c = 0; c < kIndexEntryCount; ++c)
        ASSERT_EQ(readU32LE(blob.data() + 4 * c), c <= 1296 ? 0u : 2u) << "cell " << c;
    const std::vector<std::string> lines = fixtureLines();
    const SupplementStar expected[2] = {parsed(lines[1]), parsed(lines[0])};
    const unsigned char* hps = blob.data() + supplementHpOffset(2);
    for (uint32_t n = 0; n < 2; ++n) {
        EXPECT_EQ(std::memcmp(blob.data() + kSupplementRecordsOffset + kRecordBytes * n, &expected[n].record,
                              kRecordBytes),
                  0)
            << n;
        EXPECT_EQ(bitsOf(supplementHp(hps, n)), bitsOf(expected[n].hp)) << n;
    }
    EXPECT_EQ(bitsOf(supplementHp(hps, 0)), bitsOf(10.279f));
    EXPECT_EQ(bitsOf(supplementHp(hps, 1)), kAbsentBits);

    std::vector<SupplementStar> back;
    std::string error;
    std::string path = blob_ + ".copy";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), blob.size());
    ASSERT_TRUE(readSupplementBlob(path, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(std::memcmp(&back[0].record, &expected[0].record, kRecordBytes), 0);
    EXPECT_EQ(bitsOf(back[0].hp), bitsOf(10.279f));
}

TEST_F(Suppl1Files, LfAndCrLfInAnyMixGiveTheSameBlob) {
    const std::vector<unsigned char> reference = converted(kFixturePath, 2);
    const std::string a = lines_[0], b = lines_[1];
    const std::string texts[] = {
        a + "\n" + b + "\n",    // LF only
        a + "\r\n" + b + "\n",  // mixed
        a + "\n" + b + "\r\n",
        a + "\r\n" + b,         // the last line without its line end
        a + "\n" + b,
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(converted(writePlain(text), 2), reference);
        EXPECT_EQ(converted(writeGzip(text), 2), reference);
    }
}

TEST_F(Suppl1Files, RefusedLineFormsNameFileAndLine) {
    const std::string a = lines_[0], b = lines_[1];
    std::string crInside = b;
    crInside.insert(60, "\r");
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {a + "\r\n" + crInside + "\r\n", "suppl_1.dat:2: carriage return inside the line (a line ends in LF or CR LF)"},
        {a + "\r\r\n" + b + "\r\n", "suppl_1.dat:1: carriage return inside the line (a line ends in LF or CR LF)"},
        {a + "\r" + b + "\r", "suppl_1.dat:1: carriage return inside the line (a line ends in LF or CR LF)"},
        {a + "\r\n" + b + "\r", "suppl_1.dat:2: carriage return inside the line (a line ends in LF or CR LF)"},
        {a + "\r\n" + b.substr(0, 121) + "\r\n", "suppl_1.dat:2: record is 121 characters, expected 122"},
        {a + "\r\n" + b + " \r\n", "suppl_1.dat:2: record is 123 characters, expected 122"},
        {a + "\n" + b + std::string(500, ' '), "suppl_1.dat:2: line longer than 122 characters and its line end"},
        {a + "\r\n\r\n" + b + "\r\n", "suppl_1.dat:2: record is 0 characters, expected 122"},
        {a + "\r\n" + b.substr(0, 100), "suppl_1.dat:2: record is 100 characters, expected 122"},
        {a + "\n" + withField(b, "BTmag", "10.500") + "\n",
         "suppl_1.dat:2: field BTmag: given, while mflag H says the star has only Hp"},
        {a + "\n" + withField(a, "BTmag", "11.6x8") + "\n",
         "suppl_1.dat:2: field BTmag: expected a number with 3 decimals, found \"11.6x8\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure(writePlain(c.text), 2), c.error);
        const std::string gzipError = failure(writeGzip(c.text), 2);
        EXPECT_EQ(gzipError, "suppl_1.dat.gz" + c.error.substr(std::string("suppl_1.dat").size()));
    }
}

TEST_F(Suppl1Files, TheWholeFileIsChecked) {
    const std::string a = lines_[0], b = lines_[1];
    EXPECT_EQ(failure(kFixturePath, 3), "read 2 records in suppl-1-records.dat, expected 3");
    EXPECT_EQ(failure(writePlain(a + "\r\n" + b + "\r\n" + a + "\r\n"), 3),
              "suppl_1.dat:3: field TYC1 TYC2 TYC3: TYC 2-580-1 already read at suppl_1.dat:1");
    // The same first two parts with another third: two stars.
    const std::string other = withField(b, "TYC1 TYC2 TYC3", "0002 01127 3");
    EXPECT_EQ(converted(writePlain(a + "\n" + b + "\n" + other + "\n"), 3).size(), supplementBlobBytes(3));
    EXPECT_EQ(failure((folder_ / "missing.dat").string(), 2).rfind("missing.dat: cannot open ", 0), 0u);
}

TEST_F(Suppl1Files, ACutGzipFileIsAnError) {
    const std::string text = lines_[0] + "\r\n" + lines_[1] + "\r\n";
    for (int cutBytes : {4, 60}) {
        const std::string path = writeGzip(text);
        fs::resize_file(path, fs::file_size(path) - cutBytes);
        const std::string error = failure(path, 2);
        EXPECT_EQ(error.rfind("suppl_1.dat.gz: compressed data cut short after line ", 0), 0u) << error;
    }
}

TEST_F(Suppl1Files, ADestinationInTheWayIsNeverReplaced) {
    fs::create_directories(blob_);
    std::string error;
    EXPECT_FALSE(convertSuppl1File(kFixturePath, blob_, 2, error, nullptr));
    EXPECT_EQ(error, blob_ + " exists and is not a regular file");
    EXPECT_TRUE(fs::is_directory(blob_));
    EXPECT_FALSE(fs::exists(blob_ + ".part"));
    const std::string inMissingFolder = (folder_ / "missing" / "supplement.blob").string();
    EXPECT_FALSE(convertSuppl1File(kFixturePath, inMissingFolder, 2, error, nullptr));
    EXPECT_EQ(error.rfind("cannot create " + inMissingFolder + ".part: ", 0), 0u) << error;
}

TEST_F(Suppl1Files, ATemporaryNameInTheWayIsNeitherFollowedNorReused) {
    // A link standing where the temporary file would go, pointing at another file: the blob is
    // written under another temporary name, and the file the link names keeps its bytes.
    const fs::path victim = folder_ / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "keep";
    fs::create_symlink(victim, blob_ + ".part");
    std::string error;
    ASSERT_TRUE(writeSupplementBlobFile(blob_, {1, 2, 3}, error)) << error;
    std::ifstream kept(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
    EXPECT_EQ(fs::file_size(blob_), 3u);
    EXPECT_TRUE(fs::is_symlink(blob_ + ".part"));
}

// ---- The public-format writer ----

TEST(SupplementWriter, ThePublishedRecordsComeBackAsTheSameStars) {
    for (const std::string& published : fixtureLines()) {
        const SupplementStar star = parsed(published);
        std::string line, error;
        ASSERT_TRUE(formatSuppl1Line(star, line, error)) << error;
        ASSERT_EQ(line.size(), kSuppl1RecordChars);
        // The identifying fields and the J1991.25 position as published.
        const std::set<std::string_view> kept = {"TYC1 TYC2 TYC3", "flag", "RAdeg", "DEdeg", "pmRA", "pmDE",
                                                 "mflag", "BTmag", "VTmag", "TYC"};
        for (const Tycho2Field& field : kSuppl1Fields) {
            if (!kept.count(field.label)) continue;
            const size_t width = field.lastColumn - field.firstColumn + 1;
            EXPECT_EQ(line.substr(field.firstColumn - 1, width), published.substr(field.firstColumn - 1, width))
                << field.label;
        }
        EXPECT_EQ(line.substr(115, 6), published.substr(115, 6));  // HIP, without its CCDM letter
    }
}

TEST(SupplementWriter, FastStarsNearThePolesAndAcrossRaZeroComeBack) {
    struct Case {
        PositionE8 at1991;
        float pmRa, pmDec;
    } cases[] = {
        {{100, 8'990'000'000}, 5000.0f, -3000.0f},    {{18'000'000'000, -8'999'000'000}, 9000.0f, 9000.0f},
        {{35'999'999'900, -50'000'000}, 8000.0f, 100.0f}, {{50, 1'000'000'000}, -8000.0f, 0.0f},
        {{12'345'678'901, -2'345'678'901}, -546.0f, -1223.1f},
    };
    for (const Case& c : cases) {
        SupplementStar star;
        std::memset(&star, 0, sizeof star);
        const PositionE8 at2000 = carryToJ2000(c.at1991, c.pmRa, c.pmDec);
        star.record.raE8 = at2000.raE8;
        star.record.decE8 = at2000.decE8;
        star.record.pmRa = c.pmRa;
        star.record.pmDec = c.pmDec;
        star.record.bt = absentValue();
        star.record.vt = absentValue();
        star.hp = 3.5f;
        star.record.hip = 4242;
        writeTycField(star.record.tyc, 42, 4242, 1);
        std::string line, error;
        ASSERT_TRUE(formatSuppl1Line(star, line, error)) << error;  // the line is read back inside
        const SupplementStar back = parsed(line);
        EXPECT_EQ(std::memcmp(&back.record, &star.record, sizeof star.record), 0) << line;
    }
}

TEST(SupplementWriter, FindsTheJ1991IntegersWherePlainRoundingMisses) {
    // A star moving 3"/yr: carried back from J2000.0 with the same proper motion it misses its
    // J1991.25 place by tens of 1e-8 deg (the motion's direction turns along the path), so the
    // plain carry back and rounding would often write a position that converts elsewhere.
    const float pmRa = 2500.0f, pmDec = -1700.0f;
    int plainMisses = 0;
    for (int64_t step = 0; step < 2000; ++step) {
        const PositionE8 at2000 = carryToJ2000({20'000'000'000 + 37 * step, 3'500'000'000 - 29 * step}, pmRa, pmDec);
        PositionE8 at1991;
        ASSERT_TRUE(findJ1991Position(at2000, pmRa, pmDec, at1991)) << step;
        const PositionE8 forward = carryToJ2000(at1991, pmRa, pmDec);
        ASSERT_EQ(forward.raE8, at2000.raE8) << step;
        ASSERT_EQ(forward.decE8, at2000.decE8) << step;
        const SkyPosition back = positionAtEpoch(at2000.raE8 * 1e-8, at2000.decE8 * 1e-8, pmRa, pmDec, -8.75);
        const PositionE8 plain = carryToJ2000({std::llround(back.raDeg * 1e8), std::llround(back.decDeg * 1e8)},
                                              pmRa, pmDec);
        plainMisses += plain.raE8 != at2000.raE8 || plain.decE8 != at2000.decE8;
    }
    EXPECT_GT(plainMisses, 1000);
}

TEST(SupplementWriter, AStarALineCannotHoldIsRefused) {
    SupplementStar star = parsed(fixtureLines().at(1));
    star.record.vt = 10.0f;  // Hp and VT both: the VTmag column holds one of them
    std::string line, error;
    EXPECT_FALSE(formatSuppl1Line(star, line, error));
    EXPECT_EQ(error, "TYC 0002 01127 2: has both Hp and a Tycho magnitude, which a line cannot hold");
    star = parsed(fixtureLines().at(0));
    star.record.bt = 11.6875f;  // no number of thousandths reads as this binary32
    EXPECT_FALSE(formatSuppl1Line(star, line, error));
    EXPECT_EQ(error, "TYC 0002 00580 1: the written line reads back as other values");
}

}  // namespace
