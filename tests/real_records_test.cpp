// Records of the public Tycho-2 main catalogue exactly as published, read by the converter:
// every stored value, with CR LF as published and with LF as the archive's copies may have.
//
// tests/data/tyc2-main-records.dat holds three records of CDS catalogue I/259 (Høg et al.
// 2000, "The Tycho-2 Catalogue of the 2.5 Million Brightest Stars"), byte for byte as
// distributed, CR LF included: TYC 1-8-1, an ordinary star; TYC 1-13-1, flag T, whose mean
// position differs from its observed one; TYC 1-33-1, pflag X, with no mean position, no
// proper motion and BT only.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/star_record.h"
#include "tools/tycho2_files.h"
#include "tools/tycho2_record.h"

namespace {

namespace fs = std::filesystem;

std::string publishedRecords() {
    std::ifstream file(MALVORAN_TEST_DATA_DIR "/tyc2-main-records.dat", std::ios::binary);
    EXPECT_TRUE(file) << "cannot open " MALVORAN_TEST_DATA_DIR "/tyc2-main-records.dat";
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The same text with every CR LF made LF.
std::string withLfEnds(const std::string& text) {
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    return lf;
}

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// What the blob must store for each record; kAbsentBits for an absent value.
struct Stored {
    const char* tyc;
    int64_t raE8, decE8;
    uint32_t bt, vt, pmRa, pmDec;
    int32_t hip;
};

const Stored kStored[] = {
    {"0001 00008 1", 231'750'494, 223'184'345, bitsOf(12.146f), bitsOf(12.146f), bitsOf(-16.3f),
     bitsOf(-9.0f), 0},
    // The mean position at epoch J2000 (RAmdeg 1.12558209), not the observed one (1.12551889).
    {"0001 00013 1", 112'558'209, 226'739'400, bitsOf(10.488f), bitsOf(8.670f), bitsOf(27.7f),
     bitsOf(-0.5f), 0},
    // No mean position: the observed one (RAdeg, DEdeg) stands in; no VT, no proper motion.
    {"0001 00033 1", 158'432'611, 94'286'667, bitsOf(12.512f), kAbsentBits, kAbsentBits,
     kAbsentBits, 0},
};

void expectStored(const StarRecord& r, const Stored& s) {
    SCOPED_TRACE(s.tyc);
    EXPECT_EQ(std::string(r.tyc, sizeof r.tyc), s.tyc);
    EXPECT_EQ(r.raE8, s.raE8);
    EXPECT_EQ(r.decE8, s.decE8);
    EXPECT_EQ(bitsOf(r.bt), s.bt);
    EXPECT_EQ(bitsOf(r.vt), s.vt);
    EXPECT_EQ(bitsOf(r.pmRa), s.pmRa);
    EXPECT_EQ(bitsOf(r.pmDec), s.pmDec);
    EXPECT_EQ(r.hip, s.hip);
}

class RealRecords : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("malvoran-real-records-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes `text` as catalog.dat, or as catalog.dat.gz, in a folder of its own.
    std::string writeCatalogDat(const std::string& subfolder, const std::string& text, bool gzip) {
        fs::create_directories(folder_ / subfolder);
        fs::path path = folder_ / subfolder / (gzip ? "catalog.dat.gz" : "catalog.dat");
        if (gzip) {
            gzFile out = gzopen(path.string().c_str(), "wb");
            EXPECT_NE(out, nullptr);
            EXPECT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
                      static_cast<int>(text.size()));
            EXPECT_EQ(gzclose(out), Z_OK);
        } else {
            std::ofstream(path, std::ios::binary) << text;
        }
        return path.string();
    }

    fs::path folder_;
};

TEST_F(RealRecords, TheFixtureIsAsPublished) {
    const std::string text = publishedRecords();
    ASSERT_EQ(text.size(), 3 * (kTycho2RecordChars + 2));
    for (size_t line = 0; line < 3; ++line)
        EXPECT_EQ(text.substr(line * 208 + 206, 2), "\r\n") << "line " << line + 1;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(RealRecords, EveryStoredValueWithEitherLineEnd) {
    const std::string published = publishedRecords();
    const std::string lf = withLfEnds(published);
    ASSERT_EQ(lf.size(), 3 * (kTycho2RecordChars + 1));
    // LF on the first line only: a mix within one file.
    const std::string mixed = withLfEnds(published.substr(0, 208)) + published.substr(208);
    struct Case {
        const char* name;
        std::string text;
        bool gzip;
    } cases[] = {
        {"CR LF as published", published, false},
        {"CR LF, gzip", published, true},
        {"LF", lf, false},
        {"LF, gzip", lf, true},
        {"LF then CR LF", mixed, false},
        {"LF, the last line without its end", lf.substr(0, lf.size() - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StarRecord> records;
        std::string error;
        ASSERT_TRUE(readTycho2File(writeCatalogDat("one", c.text, c.gzip), records, error)) << error;
        ASSERT_EQ(records.size(), 3u);
        for (size_t i = 0; i < 3; ++i) expectStored(records[i], kStored[i]);
        fs::remove_all(folder_ / "one");
    }
}

// The whole conversion of each ending gives one blob, holding the stored values in catalogue
// order: all three lie in cell 1296 (RA 0-5, Dec 0-5), by magnitude key: VT 8.670 of TYC
// 1-13-1, VT 12.146 of TYC 1-8-1, then BT 12.512 of TYC 1-33-1, which has no VT.
TEST_F(RealRecords, BothLineEndsConvertToTheSameBlob) {
    const std::string published = publishedRecords();
    std::vector<std::vector<unsigned char>> blobs;
    for (const std::string& text : {published, withLfEnds(published)}) {
        const std::string sub = "in" + std::to_string(blobs.size());
        writeCatalogDat(sub, text, blobs.size() == 1);
        const std::string blob = (folder_ / (sub + ".blob")).string();
        std::string error;
        ASSERT_TRUE(convertTycho2Folder((folder_ / sub).string(), blob, 3, error, nullptr)) << error;
        std::ifstream file(blob, std::ios::binary);
        blobs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(blobs[0].size(), kIndexBytes + 3 * kRecordBytes);
    EXPECT_TRUE(blobs[0] == blobs[1]);
    for (uint32_t c = 0; c < kIndexEntryCount; ++c)
        ASSERT_EQ(readU32LE(blobs[0].data() + 4 * c), c <= 1296 ? 0u : 3u) << "cell " << c;
    const size_t order[] = {1, 0, 2};
    for (size_t i = 0; i < 3; ++i) {
        StarRecord r;
        std::memcpy(&r, blobs[0].data() + kIndexBytes + i * kRecordBytes, sizeof r);
        expectStored(r, kStored[order[i]]);
    }
}

}  // namespace
