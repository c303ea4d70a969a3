// Split coordinate columns in the CDS style: which headers have them, and one row's parts
// combined into degrees with the sexagesimal readers' arithmetic and messages.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "query/sexagesimal.h"
#include "query/split_coordinates.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr std::optional<size_t> kAbsent = std::nullopt;

TEST(SplitCoordinateColumns, FoundByTheirCdsLabels) {
    struct Case {
        std::vector<std::string> names;
        std::array<std::optional<size_t>, kSplitColumnCount> index;  // when found
        std::string problem;                                          // otherwise
    };
    const Case cases[] = {
        // Every part, as VizieR writes them.
        {{"Name", "RAh", "RAm", "RAs", "DE-", "DEd", "DEm", "DEs", "Vmag"}, {1, 2, 3, 4, 5, 6, 7}, ""},
        // Any case, blanks around the names ignored.
        {{"rah", " ram ", "RAS", "de-", "DEd", "dem", "DES"}, {0, 1, 2, 3, 4, 5, 6}, ""},
        // Minutes with a fraction and no seconds (NGC 2000.0).
        {{"Name", "Type", "RAh", "RAm", "DE-", "DEd", "DEm"}, {2, 3, kAbsent, 4, 5, 6, kAbsent}, ""},
        // No sign column.
        {{"RAh", "RAm", "RAs", "DEd", "DEm", "DEs"}, {0, 1, 2, kAbsent, 3, 4, 5}, ""},
        // None at all: not a problem.
        {{"ra", "dec", "name"}, {}, ""},
        {{}, {}, ""},
        // Some, but not those needed.
        {{"RAh", "RAm", "RAs", "DE-", "DEd"}, {}, "the split coordinates need column DEm too: the table has RAh, RAm, RAs, DE-, DEd"},
        {{"x", "RAs", "rah"}, {}, "the split coordinates need columns RAm, DEd, DEm too: the table has rah, RAs"},
        {{"RAh", "RAm", "rah", "DEd", "DEm"}, {}, "several columns are named RAh: \"RAh\" and \"rah\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        std::string problem = "not cleared";
        const std::optional<SplitCoordinateColumns> found = findSplitCoordinateColumns(c.names, problem);
        const bool expectFound = c.index[RaHours].has_value();
        ASSERT_EQ(found.has_value(), expectFound) << problem;
        EXPECT_EQ(problem, c.problem);
        if (!found) continue;
        EXPECT_EQ(found->index, c.index);
        for (size_t part = 0; part < kSplitColumnCount; ++part) {
            if (!c.index[part]) continue;
            // The name as the header writes it, without the blanks around it.
            std::string name = c.names[*c.index[part]];
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_EQ(found->name[part], name);
        }
    }
}

SplitCoordinateColumns columnsOf(std::vector<std::string> names) {
    std::string problem;
    const std::optional<SplitCoordinateColumns> found = findSplitCoordinateColumns(names, problem);
    EXPECT_TRUE(found.has_value()) << problem;
    return found.value_or(SplitCoordinateColumns{});
}

struct RowCase {
    std::vector<std::string_view> fields;
    double raDeg, decDeg;  // NAN: refused
    std::string column, reason;
};

void checkRows(const SplitCoordinateColumns& columns, std::span<const RowCase> rows) {
    for (const RowCase& c : rows) {
        SCOPED_TRACE(testing::PrintToString(c.fields));
        const SplitPosition position = combineSplitCoordinates(columns, c.fields);
        if (std::isnan(c.raDeg)) {
            EXPECT_FALSE(position.raDeg.has_value());
            EXPECT_FALSE(position.decDeg.has_value());
            EXPECT_EQ(position.column, c.column);
            EXPECT_EQ(position.reason, c.reason);
            continue;
        }
        ASSERT_TRUE(position.raDeg && position.decDeg) << position.column << ": " << position.reason;
        EXPECT_TRUE(sameBits(*position.raDeg, c.raDeg)) << *position.raDeg;
        EXPECT_TRUE(sameBits(*position.decDeg, c.decDeg)) << *position.decDeg;
    }
}

TEST(SplitCoordinates, EveryPartInItsColumn) {
    const SplitCoordinateColumns columns = columnsOf({"Name", "RAh", "RAm", "RAs", "DE-", "DEd", "DEm", "DEs"});
    const RowCase rows[] = {
        {{"alc", "03", "47", "29.08", "+", "24", "06", "18.5"}, 56.87116666666666666667, 24.10513888888888888889, "", ""},
        {{"x", "03", "47", "00", "+", "24", "07", "12"}, 56.75, 24.12, "", ""},
        {{"x", " 3 ", "47", "0", "-", "00", "30", "00"}, 56.75, -0.5, "", ""},
        {{"x", "0", "0", "0", "", "0", "30", "0"}, 0.0, 0.5, "", ""},           // an empty sign is +
        {{"x", "0", "0", "0", " ", "0", "30", "0"}, 0.0, 0.5, "", ""},
        {{"x", "3", "47", "29,08", "−", "24", "6", "18.5"}, 56.87116666666666666667, -24.10513888888888888889, "", ""},
        {{"x", "23", "59", "59.9999", "+", "90", "00", "00"}, 359.9999995833333333333, 90.0, "", ""},
        // Refused, the column named as the header writes it.
        {{"x", "03", "61", "00", "+", "24", "06", "18"}, NAN, NAN, "RAm", "minutes must be below 60 in \"61\""},
        {{"x", "03", "47", "60.5", "+", "24", "06", "18"}, NAN, NAN, "RAs", "seconds must be below 60 in \"60.5\""},
        {{"x", "24", "00", "00", "+", "24", "06", "18"}, NAN, NAN, "RAh", "hours must be below 24 in \"24\""},
        {{"x", "", "47", "00", "+", "24", "06", "18"}, NAN, NAN, "RAh", "the hours are empty"},
        {{"x", "03", "47.5", "00", "+", "24", "06", "18"}, NAN, NAN, "RAm",
         "minutes must be a whole number when seconds follow in \"47.5\""},
        {{"x", "03", "47", "00", "x", "24", "06", "18"}, NAN, NAN, "DE-", "the sign must be + or - in \"x\""},
        {{"x", "03", "47", "00", "+-", "24", "06", "18"}, NAN, NAN, "DE-", "the sign must be + or - in \"+-\""},
        {{"x", "03", "47", "00", "+", "-24", "06", "18"}, NAN, NAN, "DEd",
         "the degrees carry a sign where column DE- holds it in \"-24\""},
        {{"x", "03", "47", "00", "+", "90", "00", "01"}, NAN, NAN, "DEd", "the value lies beyond 90° in \"+90 00 01\""},
        {{"x", "03", "47", "00", "-", "91", "00", "00"}, NAN, NAN, "DEd", "degrees must be at most 90 in \"91\""},
        {{"x", "03", "47", "00", "+", "24", "60", "00"}, NAN, NAN, "DEm", "minutes must be below 60 in \"60\""},
        {{"x", "03", "47", "00", "+", "24", "06", "abc"}, NAN, NAN, "DEs", "the seconds do not read as a number in \"abc\""},
        {{"x", "03", "47"}, NAN, NAN, "RAs", "the seconds are empty"},  // a short row
    };
    checkRows(columns, rows);
}

TEST(SplitCoordinates, MinutesWithAFractionAndNoSeconds) {
    // NGC 2000.0: RAh, RAm as F4.1, DE-, DEd, DEm.
    const SplitCoordinateColumns columns = columnsOf({"Name", "RAh", "RAm", "DE-", "DEd", "DEm"});
    const RowCase rows[] = {
        {{"NGC 1", "00", "07.0", "+", "27", "42"}, 1.75, 27.7, "", ""},
        {{"x", "00", "07.25", "-", "27", "42.5"}, 1.8125, -27.70833333333333333333, "", ""},
        {{"x", "00", "60.0", "+", "27", "42"}, NAN, NAN, "RAm", "minutes must be below 60 in \"60.0\""},
        {{"x", "00.5", "07", "+", "27", "42"}, NAN, NAN, "RAh", "hours must be a whole number when minutes follow in \"00.5\""},
    };
    checkRows(columns, rows);
}

TEST(SplitCoordinates, TheDegreesCarryTheSignWithoutASignColumn) {
    const SplitCoordinateColumns columns = columnsOf({"RAh", "RAm", "RAs", "DEd", "DEm", "DEs"});
    const RowCase rows[] = {
        {{"03", "47", "00", "-00", "30", "00"}, 56.75, -0.5, "", ""},
        {{"03", "47", "00", "+24", "07", "12"}, 56.75, 24.12, "", ""},
        {{"03", "47", "00", "−24", "07", "12"}, 56.75, -24.12, "", ""},
        {{"03", "47", "00", "24", "07", "12"}, 56.75, 24.12, "", ""},
        {{"03", "47", "00", "-90", "00", "00.5"}, NAN, NAN, "DEd", "the value lies beyond 90° in \"-90 00 00.5\""},
        {{"03", "47", "00", "--1", "00", "00"}, NAN, NAN, "DEd", "the degrees do not read as a number in \"-1\""},
    };
    checkRows(columns, rows);
}

TEST(SplitCoordinates, GiveTheSameBitsAsTheSexagesimalText) {
    // The same parts written as one text and as split fields read to the same double.
    const SplitCoordinateColumns columns = columnsOf({"RAh", "RAm", "RAs", "DE-", "DEd", "DEm", "DEs"});
    const std::string seconds[] = {"0", "29.08", "59.9999", "7.123456789012345", "30.5", "0.000000000005"};
    size_t compared = 0;
    for (int hours = 0; hours < 24; hours += 5) {
        for (int minutes = 0; minutes < 60; minutes += 13) {
            for (const std::string& s : seconds) {
                for (const char* sign : {"+", "-"}) {
                    const std::string h = std::to_string(hours), m = std::to_string(minutes), d = std::to_string(hours * 3);
                    const std::vector<std::string_view> fields = {h, m, s, sign, d, m, s};
                    const SplitPosition position = combineSplitCoordinates(columns, fields);
                    const SexagesimalReading ra = readSexagesimalRa(h + ":" + m + ":" + s);
                    const SexagesimalReading dec = readSexagesimalDec(sign + d + " " + m + " " + s);
                    ASSERT_TRUE(position.raDeg && ra.deg && position.decDeg && dec.deg) << h << " " << m << " " << s;
                    EXPECT_TRUE(sameBits(*position.raDeg, *ra.deg)) << h << ":" << m << ":" << s;
                    EXPECT_TRUE(sameBits(*position.decDeg, *dec.deg)) << sign << d << " " << m << " " << s;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 5u * 5u * 6u * 2u);
}

}  // namespace
