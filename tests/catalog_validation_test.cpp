// Start-up validation of the blob on damaged copies made in memory, and the record layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/sky_cell.h"

namespace {

void putU32(std::vector<unsigned char>& blob, size_t entry, uint32_t value) {
    std::memcpy(blob.data() + 4 * entry, &value, 4);
}

// A blob of the right size whose table spreads the records evenly; records are all zero,
// which validation must not look at.
std::vector<unsigned char>& validBlob() {
    static std::vector<unsigned char> blob = [] {
        std::vector<unsigned char> bytes(kBlobBytes, 0);
        for (uint32_t c = 0; c <= kCellCount; ++c)
            putU32(bytes, c, static_cast<uint32_t>(uint64_t{kRecordCount} * c / kCellCount));
        return bytes;
    }();
    return blob;
}

bool accepts(const std::vector<unsigned char>& blob, size_t size) {
    return validateCatalogBlob(blob.data(), size).has_value();
}

// Applies one change to the shared blob for the duration of a check.
struct EntryChange {
    size_t entry;
    uint32_t value;
};

bool acceptsWith(std::initializer_list<EntryChange> changes) {
    std::vector<unsigned char>& blob = validBlob();
    std::vector<uint32_t> saved;
    for (const EntryChange& change : changes) {
        saved.push_back(readU32LE(blob.data() + 4 * change.entry));
        putU32(blob, change.entry, change.value);
    }
    bool accepted = accepts(blob, kBlobBytes);
    size_t i = 0;
    for (const EntryChange& change : changes) putU32(blob, change.entry, saved[i++]);
    return accepted;
}

TEST(CatalogValidation, AcceptsAValidTableAndPointsIntoTheBlob) {
    std::vector<unsigned char>& blob = validBlob();
    std::optional<Catalog> catalog = validateCatalogBlob(blob.data(), kBlobBytes);
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(catalog->index), blob.data());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(catalog->records), blob.data() + 10'372);
}

TEST(CatalogValidation, RejectsAnyOtherSize) {
    std::vector<unsigned char>& blob = validBlob();
    EXPECT_FALSE(accepts(blob, kBlobBytes - 1));
    std::vector<unsigned char> longer(blob);
    longer.push_back(0);
    EXPECT_FALSE(accepts(longer, kBlobBytes + 1));
    EXPECT_FALSE(validateCatalogBlob(nullptr, kBlobBytes).has_value());
    EXPECT_FALSE(accepts(blob, 0));
}

TEST(CatalogValidation, TableRules) {
    const uint32_t at1000 = readU32LE(validBlob().data() + 4 * 1000);
    const uint32_t at1001 = readU32LE(validBlob().data() + 4 * 1001);
    EXPECT_FALSE(acceptsWith({{0, 1}})) << "first entry must be 0";
    EXPECT_FALSE(acceptsWith({{2592, kRecordCount - 1}})) << "last entry must be the count";
    EXPECT_FALSE(acceptsWith({{2592, kRecordCount + 1}}));
    EXPECT_FALSE(acceptsWith({{1000, at1001 + 1}})) << "a single decrease";
    EXPECT_FALSE(acceptsWith({{2591, kRecordCount + 1}})) << "a decrease into the last entry";
    EXPECT_FALSE(acceptsWith({{1, 0x80000000u}})) << "compared unsigned, this can never pass";
    EXPECT_FALSE(acceptsWith({{2591, 0xFFFFFFFFu}}));
    EXPECT_TRUE(acceptsWith({{1000, at1001}})) << "an empty cell";
    EXPECT_TRUE(acceptsWith({{1001, at1000}})) << "an empty cell";
    EXPECT_TRUE(acceptsWith({{1, 0}, {2, 0}})) << "empty cells at the start";
    EXPECT_TRUE(acceptsWith({{2591, kRecordCount}})) << "an empty last cell";
}

TEST(StarRecordLayout, RecordZeroDecodesFieldByField) {
    const unsigned char bytes[48] = {
        0x68, 0x6e, 0xb9, 0x12, 0x00, 0x00, 0x00, 0x00, 0xca, 0xf4, 0x50, 0xf1, 0xfd, 0xff, 0xff, 0xff,
        0x56, 0x0e, 0xe9, 0x40, 0xe5, 0xd0, 0xe6, 0x40, 0xcd, 0xcc, 0x64, 0x41, 0x00, 0x00, 0x00, 0x40,
        0x39, 0x35, 0x30, 0x32, 0x20, 0x30, 0x30, 0x32, 0x30, 0x39, 0x20, 0x31, 0xef, 0x03, 0x00, 0x00};
    StarRecord r = readRecord(reinterpret_cast<const StarRecord*>(bytes));
    EXPECT_EQ(r.raE8, 314'142'312);
    EXPECT_EQ(r.decE8, -8'836'287'286);
    EXPECT_EQ(r.bt, 7.283f);
    EXPECT_EQ(r.vt, 7.213f);
    EXPECT_EQ(r.pmRa, 14.3f);
    EXPECT_EQ(r.pmDec, 2.0f);
    EXPECT_EQ(std::string(r.tyc, 12), "9502 00209 1");
    EXPECT_EQ(r.hip, 1007);
    EXPECT_EQ(cellOfPosition(r.raE8, r.decE8), 0u);
    EXPECT_EQ(r.raE8 * kE8ToDeg, 3.14142312 + 0x1p-51) << "the product, one ulp above the typed text";
}

TEST(SkyCell, NumberingAndFolding) {
    struct Case { double raDeg, decDeg; uint32_t cell; };
    const Case cases[] = {
        {0.0, -90.0, 0}, {4.99999999, -85.00000001, 0}, {5.0, -90.0, 1}, {0.0, -85.0, 72},
        {359.99999999, 89.99999999, 2591}, {360.0, 90.0, 2591}, {2.5, 0.0, 18 * 72},
        {56.75, 24.12, 22 * 72 + 11}, {2.31750494, 2.23184345, 18 * 72},
    };
    for (const Case& c : cases) {
        int64_t ra = std::llround(c.raDeg * 1e8), dec = std::llround(c.decDeg * 1e8);
        EXPECT_EQ(cellOfPosition(ra, dec), c.cell) << c.raDeg << ", " << c.decDeg;
    }
    EXPECT_EQ(cellBand(1595), 22u);
    EXPECT_EQ(cellRaBin(1595), 11u);
}

}  // namespace
