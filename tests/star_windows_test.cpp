// The first test of the cone search on the stored integers: the records it lists, on every
// vector width, against the windows as plain arithmetic says them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/sky_cell.h"
#include "search/star_windows.h"
#include "tests/support/random_draws.h"

namespace {

StarRecord recordAt(int64_t raE8, int64_t decE8) {
    StarRecord record{};
    record.raE8 = raE8;
    record.decE8 = decE8;
    return record;
}

// Records all over the sky and near the windows' edges, every tenth with a value no valid
// record holds.
std::vector<StarRecord> mixedRecords() {
    RandomDraws draws{17};
    auto nearEdge = [&] { return draws.integerBetween(-3, 3); };
    const int64_t damaged[] = {INT64_MIN, INT64_MAX, -1, kFullCircleE8, kFullCircleE8 + 5, -kFullCircleE8};
    std::vector<StarRecord> records;
    for (int i = 0; i < 2000; ++i) {
        int64_t r = draws.integerBetween(0, kFullCircleE8 - 1), d = draws.integerBetween(-kNinetyDegE8, kNinetyDegE8);
        if (i % 3 == 0) d = 1'000'000'000 + nearEdge() + (i % 2 ? 300'000'000 : -300'000'000);  // 10 +- 3 deg
        if (i % 5 == 0) r = (i % 2 ? 35'000'000'000 : 1'000'000'000) + nearEdge();            // 350 and 10 deg
        if (i % 10 == 0) (i % 20 ? r : d) = damaged[(i / 10) % 6];
        records.push_back(recordAt(r, d));
    }
    return records;
}

bool validRa(int64_t raE8) { return raE8 >= 0 && raE8 < kFullCircleE8; }

// The windows in plain arithmetic, for records with a right ascension in [0, 360 deg).
bool plainlyInside(const StarRecord& record, const StarWindows& windows) {
    const __int128 dec = record.decE8, lo = windows.decLoE8;
    if (dec < lo || dec > lo + static_cast<__int128>(windows.decSpanE8)) return false;
    if (windows.arc.spanE8 < 0) return false;
    int64_t past = (record.raE8 - windows.arc.loE8) % kFullCircleE8;
    if (past < 0) past += kFullCircleE8;
    return past <= windows.arc.spanE8;
}

struct WindowCase {
    const char* what;
    StarWindows windows;
};
const WindowCase kWindowCases[] = {
    {"10 +- 3 deg, an arc across RA 0", {700'000'000, 600'000'000, {35'000'000'000, 2'000'000'000}}},
    {"edges one unit wide", {700'000'000, 0, {35'000'000'000, 0}}},
    {"the whole circle", {-kNinetyDegE8, 2 * static_cast<uint64_t>(kNinetyDegE8), {0, kFullCircleE8}}},
    {"no arc", {-kNinetyDegE8, 2 * static_cast<uint64_t>(kNinetyDegE8), {0, -1}}},
    {"a window reaching past the pole", {8'500'000'000, 1'000'000'000, {0, 20'000'000'000}}},
};

TEST(StarWindows, EveryWidthListsTheRecordsInsideInOrder) {
    const std::vector<StarRecord> records = mixedRecords();
    std::vector<VectorWidth> widths = {VectorWidth::Two};
    if (widestVectors() == VectorWidth::Four) widths.push_back(VectorWidth::Four);
    const std::pair<uint32_t, uint32_t> ranges[] = {{0, 2000}, {3, 1998}, {5, 7}, {9, 9}, {1000, 1257}};
    for (const WindowCase& c : kWindowCases) {
        for (const auto& [first, end] : ranges) {
            std::vector<uint32_t> expected;  // the valid records plainly inside
            for (uint32_t n = first; n < end; ++n)
                if (validRa(records[n].raE8) && plainlyInside(records[n], c.windows)) expected.push_back(n);
            std::vector<uint32_t> onTwo;
            for (VectorWidth width : widths) {
                std::vector<uint32_t> inside(end - first + kInsideSlack);
                inside.resize(recordsInsideWindows(records.data(), first, end, c.windows, inside.data(), width));
                std::vector<uint32_t> valid;
                for (uint32_t n : inside)
                    if (validRa(records[n].raE8)) valid.push_back(n);
                const std::string where = std::string(c.what) + ", records " + std::to_string(first) + " to " +
                                          std::to_string(end) + ", width " + std::to_string(static_cast<int>(width));
                EXPECT_EQ(valid, expected) << where;
                // Damaged records land wherever the integer arithmetic puts them, the same on
                // every width.
                if (width == VectorWidth::Two) onTwo = inside;
                else EXPECT_EQ(inside, onTwo) << where;
            }
        }
    }
}

}  // namespace
