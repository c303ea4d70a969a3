// A blob whose cell table is valid but whose records hold garbage: it passes the start-up
// checks by design, so searching and formatting must cope with whatever the records hold.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "present/value_format.h"
#include "query/identifier_query.h"
#include "search/cone_search.h"
#include "search/identifier_lookup.h"
#include "tests/support/random_draws.h"
#include "tests/support/shown_results.h"

namespace {

// Values that a damaged record may hold where a magnitude or motion belongs.
const float kOddFloats[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC00001u), std::bit_cast<float>(0xFFC00000u),
                            std::bit_cast<float>(0x7F800001u), -0.0f, 1e-45f, 3.4e38f, -3.4e38f};
const int64_t kOddPositions[] = {INT64_MIN, INT64_MAX, -1, 36'000'000'000, 9'000'000'001, -9'000'000'001,
                                 4'611'686'018'427'387'904};
const char* const kOddTycs[] = {"------------", "9502 00209 x", "99999999999 ", "-2147483649 ", "            ",
                                "+1 -2 +3    ", "1\t2\n3      ", "\0\0\0\0\0\0\0\0\0\0\0\0", "abcdefghijkl"};

// The same table as a valid blob, random bytes in every record, and one odd value in each
// field of every fourth record.
const std::vector<unsigned char>& damagedBlob() {
    static const std::vector<unsigned char> blob = [] {
        std::vector<unsigned char> bytes(kBlobBytes);
        for (uint32_t c = 0; c <= kCellCount; ++c) {
            uint32_t entry = static_cast<uint32_t>(uint64_t{kRecordCount} * c / kCellCount);
            std::memcpy(bytes.data() + 4 * c, &entry, 4);
        }
        RandomDraws draws{2026};
        for (size_t at = kIndexBytes; at + 8 <= bytes.size(); at += 8) {
            uint64_t v = draws.next();
            std::memcpy(bytes.data() + at, &v, 8);
        }
        for (uint32_t n = 0; n < kRecordCount; n += 4) {
            unsigned char* r = bytes.data() + kIndexBytes + size_t{n} * kRecordBytes;
            const uint64_t pick = draws.next();
            std::memcpy(r + offsetof(StarRecord, raE8), &kOddPositions[pick % std::size(kOddPositions)], 8);
            std::memcpy(r + offsetof(StarRecord, decE8), &kOddPositions[(pick >> 8) % std::size(kOddPositions)], 8);
            for (size_t field = 0; field < 4; ++field)
                std::memcpy(r + offsetof(StarRecord, bt) + 4 * field,
                            &kOddFloats[(pick >> (16 + 4 * field)) % std::size(kOddFloats)], 4);
            std::memcpy(r + offsetof(StarRecord, tyc), kOddTycs[(pick >> 40) % std::size(kOddTycs)], 12);
        }
        return bytes;
    }();
    return blob;
}

// The damaged catalogue and the results shown from it.
ShownResults shown;

std::wstring formatCell(size_t row, uint32_t kind, FormatMode mode) { return formatCell(shown.rows(), row, kind, mode); }

class DamagedCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        std::optional<Catalog> catalog = validateCatalogBlob(damagedBlob().data(), damagedBlob().size());
        ASSERT_TRUE(catalog.has_value()) << "the table is valid, so the blob is accepted";
        shown = ShownResults{};
        shown.catalog = *catalog;
    }

    // Every cell of every row in both modes: no crash, no read outside the record, bounded text.
    static void formatAllRows() {
        for (size_t row = 0; row < shown.currentResults.size(); ++row) {
            for (uint32_t kind = 0; kind <= 8; ++kind) {
                for (FormatMode mode : {FormatMode::Display, FormatMode::Export}) {
                    std::wstring text = formatCell(row, kind, mode);
                    ASSERT_LT(text.size(), 64u) << "row " << row << " kind " << kind;
                }
            }
        }
    }
};

TEST_F(DamagedCatalog, ConeSearchesStayWithinRangeAndFormat) {
    struct Cone { double raDeg, decDeg, radiusDeg; };
    for (Cone cone : {Cone{56.75, 24.12, 5}, Cone{0, 90, 5}, Cone{0, -90, 5}, Cone{359.9, 0, 0.01}, Cone{180, 0, 5}}) {
        MatchList matches = coneSearch(shown.catalog, cone.raDeg, cone.decDeg, cone.radiusDeg);
        for (size_t i = 0; i < matches.size(); ++i) {
            ASSERT_LT(matches[i].record, kRecordCount);
            ASSERT_TRUE(matches[i].separation >= 0 && matches[i].separation <= cone.radiusDeg * 60 + 1e-9);
            if (i > 0) {
                ASSERT_FALSE(matchLess(matches[i], matches[i - 1]));
            }
        }
        shown.searchMode = SearchMode::SkyRegion;
        shown.currentResults = std::move(matches);
        formatAllRows();
    }
}

TEST_F(DamagedCatalog, OddValuesShowTheMissingMark) {
    // Record 0 got the odd values picked first; find rows whose fields are not finite.
    shown.searchMode = SearchMode::Identifier;
    uint32_t checked = 0;
    for (uint32_t n = 0; n < kRecordCount && checked < 200; n += 4) {
        StarRecord r = readRecord(shown.catalog.records + n);
        shown.currentResults.entries.assign(1, Match{n, 0});
        for (auto [value, kind] : {std::pair{r.bt, uint32_t{BtColumn}}, std::pair{r.vt, uint32_t{VtColumn}},
                                   std::pair{r.pmRa, uint32_t{PmRaColumn}}, std::pair{r.pmDec, uint32_t{PmDecColumn}}}) {
            if (std::isfinite(value)) continue;
            EXPECT_EQ(formatCell(0, kind, FormatMode::Display), L"\u2014");
            EXPECT_EQ(formatCell(0, kind, FormatMode::Export), L"");
            ++checked;
        }
        const std::wstring tyc = formatCell(0, TycColumn, FormatMode::Display);
        EXPECT_TRUE(tyc == L"\u2014" || tyc.rfind(L"TYC ", 0) == 0) << n;
    }
    EXPECT_GT(checked, 100u);
}

TEST_F(DamagedCatalog, IdentifierLookupsScanWithoutTrouble) {
    for (const wchar_t* text : {L"TYC 9502-209-1", L"HIP 1007", L"TYC 1-1-1", L"HIP 120404"}) {
        std::optional<IdQuery> query = parseIdQuery(text);
        ASSERT_TRUE(query.has_value());
        MatchList matches = findByIdentifier(shown.catalog, *query);
        for (size_t i = 0; i < matches.size(); ++i) ASSERT_LT(matches[i].record, kRecordCount);
        shown.searchMode = SearchMode::Identifier;
        shown.currentResults = std::move(matches);
        formatAllRows();
    }
}

}  // namespace
