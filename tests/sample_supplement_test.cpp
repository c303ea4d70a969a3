// The sample Supplement 1 the build generates beside the sample sky: its layout and order, its
// figures against the main catalogue, and its round trip through the public format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "catalog/supplement_layout.h"
#include "tests/support/sample_catalog.h"
#include "tools/suppl1_file.h"
#include "tools/supplement_blob.h"
#include "tools/supplement_writer.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

const std::vector<unsigned char>& supplementBytes() {
    static const std::vector<unsigned char> bytes = fileBytes(MALVORAN_TEST_SUPPLEMENT_BLOB);
    return bytes;
}

StarRecord recordAt(uint32_t n) {
    StarRecord r;
    std::memcpy(&r, supplementBytes().data() + kSupplementRecordsOffset + kRecordBytes * n, sizeof r);
    return r;
}

float hpAt(uint32_t n) { return supplementHp(supplementBytes().data() + kSupplementHpOffset, n); }

bool isAbsent(float value) { return std::bit_cast<uint32_t>(value) == kAbsentBits; }

std::string tycText(const StarRecord& r) { return std::string(r.tyc, sizeof r.tyc); }

TEST(SampleSupplement, HasTheLayoutAndTheCatalogueOrder) {
    const std::vector<unsigned char>& blob = supplementBytes();
    ASSERT_EQ(blob.size(), kSupplementBlobBytes);
    ASSERT_EQ(readU32LE(blob.data()), 0u);
    ASSERT_EQ(readU32LE(blob.data() + 4 * kCellCount), kSupplementRecordCount);
    for (uint32_t cell = 0; cell < kCellCount; ++cell) {
        const uint32_t first = readU32LE(blob.data() + 4 * cell), end = readU32LE(blob.data() + 4 * (cell + 1));
        ASSERT_LE(first, end) << "cell " << cell;
        for (uint32_t n = first; n < end; ++n) {
            const StarRecord r = recordAt(n);
            ASSERT_EQ(cellOfPosition(r.raE8, r.decE8), cell) << "record " << n;
            if (n > first) {
                ASSERT_TRUE(supplementInCellOrderLess(recordAt(n - 1), hpAt(n - 1), r, hpAt(n))) << n;
            }
        }
    }
}

TEST(SampleSupplement, HoldsTheStarsBrighterThanTheMainCatalogue) {
    float brightestKey = 100, mainBrightestVt = 100;
    int hpStars = 0, withoutMotion = 0, oneTychoMagnitude = 0;
    for (uint32_t n = 0; n < kSupplementRecordCount; ++n) {
        const StarRecord r = recordAt(n);
        const float hp = hpAt(n);
        const float key = supplementMagnitudeKey(r, hp);
        ASSERT_TRUE(std::isfinite(key)) << n;
        brightestKey = std::min(brightestKey, key);
        if (!isAbsent(hp)) {
            // An mflag-H star: its Hp is no VT, and it is a Hipparcos star.
            ++hpStars;
            EXPECT_TRUE(isAbsent(r.bt) && isAbsent(r.vt)) << n;
            EXPECT_NE(r.hip, 0) << n;
        }
        EXPECT_EQ(isAbsent(r.pmRa), isAbsent(r.pmDec)) << n;
        withoutMotion += isAbsent(r.pmRa);
        oneTychoMagnitude += isAbsent(r.bt) != isAbsent(r.vt);
        EXPECT_GE(r.raE8, 0);
        EXPECT_LT(r.raE8, kFullCircleE8);
        EXPECT_LE(std::llabs(r.decE8), kNinetyDegE8);
    }
    const Catalog& main = sampleCatalog();
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        const float vt = readRecord(main.records + n).vt;
        if (vt == vt) mainBrightestVt = std::min(mainBrightestVt, vt);
    }
    EXPECT_EQ(mainBrightestVt, 1.905f);
    EXPECT_LT(brightestKey, 1.905f);
    EXPECT_GE(brightestKey, -1.5f);
    EXPECT_GT(hpStars, 1000);
    EXPECT_GT(withoutMotion, 0);
    EXPECT_GT(oneTychoMagnitude, 0);
}

TEST(SampleSupplement, IdentifiersAreNoMainStars) {
    const Catalog& main = sampleCatalog();
    std::set<int32_t> mainHip;
    std::set<std::string> mainTyc;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        const StarRecord r = readRecord(main.records + n);
        if (r.hip != 0) mainHip.insert(r.hip);
        mainTyc.insert(tycText(r));
    }
    std::set<int32_t> supplementHip;
    std::set<std::string> supplementTyc;
    for (uint32_t n = 0; n < kSupplementRecordCount; ++n) {
        const StarRecord r = recordAt(n);
        EXPECT_EQ(mainTyc.count(tycText(r)), 0u) << tycText(r);
        EXPECT_TRUE(supplementTyc.insert(tycText(r)).second) << tycText(r);
        if (r.hip == 0) continue;
        EXPECT_EQ(mainHip.count(r.hip), 0u) << r.hip;
        EXPECT_TRUE(supplementHip.insert(r.hip).second) << r.hip;
        EXPECT_LE(r.hip, 120'404);
    }
    EXPECT_GT(supplementHip.size(), 1000u);
}

TEST(SampleSupplement, ConvertsBackFromThePublicFormatByteForByte) {
    const fs::path folder = fs::temp_directory_path() / ("malvoran-sample-supplement-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<SupplementStar> stars;
    std::string error;
    ASSERT_TRUE(readSupplementBlob(MALVORAN_TEST_SUPPLEMENT_BLOB, stars, error)) << error;
    for (const char* name : {"suppl_1.dat.gz", "suppl_1.dat"}) {
        const std::string published = (folder / name).string(), blob = (folder / "back.blob").string();
        ASSERT_TRUE(writeSuppl1File(stars, published, error)) << error;
        ASSERT_TRUE(convertSuppl1File(published, blob, kSupplementRecordCount, error, nullptr)) << error;
        EXPECT_TRUE(fileBytes(blob) == supplementBytes()) << name;
    }
    // The plain file: records of 122 characters and CR LF, in TYC order.
    const std::vector<unsigned char> text = fileBytes((folder / "suppl_1.dat").string());
    ASSERT_EQ(text.size(), size_t{kSupplementRecordCount} * 124);
    for (size_t n = 0; n < kSupplementRecordCount; ++n) {
        ASSERT_EQ(text[n * 124 + 122], '\r') << n;
        ASSERT_EQ(text[n * 124 + 123], '\n') << n;
        if (n > 0) {
            ASSERT_LT(std::memcmp(&text[(n - 1) * 124], &text[n * 124], 12), 0) << n;
        }
    }
    fs::remove_all(folder);
}

}  // namespace
