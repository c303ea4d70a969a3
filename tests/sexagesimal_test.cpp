// Sexagesimal right ascensions and declinations: the notations read and their exact degrees,
// the notations refused and their messages, which texts count as sexagesimal, and a table of
// random values checked against astropy's reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "query/sexagesimal.h"

namespace {

SexagesimalReading readUtf8(AngleAxis axis, std::string_view text) {
    return axis == AngleAxis::Ra ? readSexagesimalRa(text) : readSexagesimalDec(text);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct AcceptedCase {
    AngleAxis axis;
    std::string text;
    double deg;  // the correctly rounded exact value
};

// Each value is the exact angle, written as a decimal that the compiler rounds to the same
// double; a text's own value where it has few digits.
const AcceptedCase kAccepted[] = {
    // Right ascension: every notation of 03h47m29.08s.
    {AngleAxis::Ra, "03:47:29.08", 56.87116666666666666667},
    {AngleAxis::Ra, "03 47 29.08", 56.87116666666666666667},
    {AngleAxis::Ra, "03  47\t29.08", 56.87116666666666666667},      // runs of blanks
    {AngleAxis::Ra, " \t03:47:29.08 \t", 56.87116666666666666667},  // trimmed
    {AngleAxis::Ra, "3h47m29.08s", 56.87116666666666666667},
    {AngleAxis::Ra, "3h 47m 29.08s", 56.87116666666666666667},
    {AngleAxis::Ra, "3h47m29.08", 56.87116666666666666667},         // the last unit left off
    {AngleAxis::Ra, "3ʰ47ᵐ29.08ˢ", 56.87116666666666666667},
    {AngleAxis::Ra, "03 47 29,08", 56.87116666666666666667},        // decimal comma
    {AngleAxis::Ra, "03:47:29.080000", 56.87116666666666666667},
    // Hours and minutes, hours alone.
    {AngleAxis::Ra, "03 47 00", 56.75},
    {AngleAxis::Ra, "03:47", 56.75},
    {AngleAxis::Ra, "03 47", 56.75},
    {AngleAxis::Ra, "3h47m", 56.75},
    {AngleAxis::Ra, "3h47", 56.75},
    {AngleAxis::Ra, "03:47.5", 56.875},
    {AngleAxis::Ra, "3h47.5m", 56.875},
    {AngleAxis::Ra, "3.79141h", 56.87115},
    {AngleAxis::Ra, "3h", 45.0},
    {AngleAxis::Ra, "1:2:3", 15.5125},
    {AngleAxis::Ra, "03:47:29.", 56.87083333333333333333},
    {AngleAxis::Ra, "03:47:.5", 56.75208333333333333333},
    // Bounds, and the fraction rounded to 11 digits of a second (13 of an hour), ties to even.
    {AngleAxis::Ra, "00:00:00", 0.0},
    {AngleAxis::Ra, "23:59:59.9999", 359.9999995833333333333},
    {AngleAxis::Ra, "23:59:59.999999999999", 360.0},
    {AngleAxis::Ra, "23.99999999999999h", 360.0},
    {AngleAxis::Ra, "0:0:0.000000000005", 0.0},                       // tie, 0 is even
    {AngleAxis::Ra, "0:0:0.000000000015", 8.333333333333333333333e-14},  // tie, up to 2e-11 s
    {AngleAxis::Ra, "0:0:0.0000000000050001", 4.166666666666666666667e-14},  // above the tie
    {AngleAxis::Ra, "12:00:00.00000000000000000000000000001", 180.0},

    // Declination: every notation of +24°06′18.5″.
    {AngleAxis::Dec, "+24:06:18.5", 24.10513888888888888889},
    {AngleAxis::Dec, "+24 06 18.5", 24.10513888888888888889},
    {AngleAxis::Dec, "24d06m18.5s", 24.10513888888888888889},
    {AngleAxis::Dec, "24°06′18.5″", 24.10513888888888888889},
    {AngleAxis::Dec, "24°06'18.5\"", 24.10513888888888888889},
    {AngleAxis::Dec, "24°06'18.5''", 24.10513888888888888889},
    {AngleAxis::Dec, "+24° 06′ 18.5″", 24.10513888888888888889},
    {AngleAxis::Dec, "24d06m18.5", 24.10513888888888888889},
    {AngleAxis::Dec, "+24:06:18,5", 24.10513888888888888889},
    // Degrees and minutes, degrees alone.
    {AngleAxis::Dec, "+24 07 12", 24.12},
    {AngleAxis::Dec, "+24:06", 24.1},
    {AngleAxis::Dec, "24d06m", 24.1},
    {AngleAxis::Dec, "24d06.5m", 24.10833333333333333333},
    {AngleAxis::Dec, "24.105d", 24.105},
    {AngleAxis::Dec, "24.105°", 24.105},
    {AngleAxis::Dec, "5d", 5.0},
    // The sign applies to the whole value.
    {AngleAxis::Dec, "-00:30:00", -0.5},
    {AngleAxis::Dec, "-00 30 00", -0.5},
    {AngleAxis::Dec, "- 00 30 00", -0.5},
    {AngleAxis::Dec, "−00:30:00", -0.5},  // U+2212
    {AngleAxis::Dec, "-24.105d", -24.105},
    // Bounds, after rounding to 10 digits of a second of arc.
    {AngleAxis::Dec, "+90:00:00", 90.0},
    {AngleAxis::Dec, "-90 00 00", -90.0},
    {AngleAxis::Dec, "+90:00:00.00000000004", 90.0},
    {AngleAxis::Dec, "+90:00:00.00000000005", 90.0},  // tie, 0 is even
    {AngleAxis::Dec, "90d", 90.0},
};

TEST(Sexagesimal, ReadsEachNotationExactly) {
    for (const AcceptedCase& c : kAccepted) {
        SCOPED_TRACE(c.text);
        const SexagesimalReading reading = readUtf8(c.axis, c.text);
        ASSERT_TRUE(reading.deg.has_value()) << reading.problem;
        EXPECT_TRUE(sameBits(*reading.deg, c.deg)) << *reading.deg << " where " << c.deg << " is exact";
        EXPECT_EQ(reading.problem, "");
    }
}

TEST(Sexagesimal, ANegativeZeroDeclinationIsMinusZero) {
    // As the number readers read "-0": equal to 0, with its sign kept.
    const SexagesimalReading reading = readSexagesimalDec(std::string_view("-00:00:00"));
    ASSERT_TRUE(reading.deg.has_value());
    EXPECT_EQ(*reading.deg, 0.0);
    EXPECT_TRUE(std::signbit(*reading.deg));
    EXPECT_FALSE(std::signbit(*readSexagesimalDec(std::string_view("+00:00:00")).deg));
}

struct RefusedCase {
    AngleAxis axis;
    std::string text;
    std::string problem;
};

const RefusedCase kRefused[] = {
    // Parts out of range.
    {AngleAxis::Ra, "03:61:00", "RA: minutes must be below 60 in 03:61:00"},
    {AngleAxis::Ra, "03:60:00", "RA: minutes must be below 60 in 03:60:00"},
    {AngleAxis::Ra, "03:47:60.5", "RA: seconds must be below 60 in 03:47:60.5"},
    {AngleAxis::Ra, "03:47:60", "RA: seconds must be below 60 in 03:47:60"},
    {AngleAxis::Ra, "24:00:00", "RA: hours must be below 24 in 24:00:00"},
    {AngleAxis::Ra, "24h", "RA: hours must be below 24 in 24h"},
    {AngleAxis::Ra, "24.0h", "RA: hours must be below 24 in 24.0h"},
    {AngleAxis::Ra, "100000000000000000000:00:00", "RA: hours must be below 24 in 100000000000000000000:00:00"},
    {AngleAxis::Dec, "24:60:00", "Dec: minutes must be below 60 in 24:60:00"},
    {AngleAxis::Dec, "24:06:60.5", "Dec: seconds must be below 60 in 24:06:60.5"},
    {AngleAxis::Dec, "91:00:00", "Dec: degrees must be at most 90 in 91:00:00"},
    {AngleAxis::Dec, "+90:00:01", "Dec: the value lies beyond 90° in +90:00:01"},
    {AngleAxis::Dec, "-90:00:00.5", "Dec: the value lies beyond 90° in -90:00:00.5"},
    {AngleAxis::Dec, "+90:00:00.00000000006", "Dec: the value lies beyond 90° in +90:00:00.00000000006"},
    {AngleAxis::Dec, "90.5d", "Dec: the value lies beyond 90° in 90.5d"},
    // Parts missing or empty.
    {AngleAxis::Ra, "3h29s", "RA: the minutes are missing in 3h29s"},
    {AngleAxis::Ra, "47m", "RA: the hours are missing in 47m"},
    {AngleAxis::Dec, "24d18.5s", "Dec: the minutes are missing in 24d18.5s"},
    {AngleAxis::Ra, "03::29", "RA: the minutes are empty in 03::29"},
    {AngleAxis::Ra, ":47:29", "RA: the hours are empty in :47:29"},
    {AngleAxis::Ra, "03:47:", "RA: the seconds are empty in 03:47:"},
    {AngleAxis::Ra, "", "RA: empty"},
    {AngleAxis::Dec, " \t", "Dec: empty"},
    // Units out of order, of the other angle, or apart from their number.
    {AngleAxis::Ra, "47m03h", "RA: the units must come in the order h, m, s in 47m03h"},
    {AngleAxis::Ra, "3h3h", "RA: the units must come in the order h, m, s in 3h3h"},
    {AngleAxis::Dec, "06m24d", "Dec: the units must come in the order d, m, s in 06m24d"},
    {AngleAxis::Ra, "56d45m", "RA: \"d\" is no unit of an RA (h, m, s) in 56d45m"},
    {AngleAxis::Dec, "24h06m", "Dec: \"h\" is no unit of a Dec (d, m, s, °, ′, ″, ', \") in 24h06m"},
    {AngleAxis::Ra, "3H47M", "RA: units are written in lowercase (h, m, s) in 3H47M"},
    {AngleAxis::Ra, "3 h", "RA: a blank stands between a number and its unit in 3 h"},
    {AngleAxis::Ra, "h3", "RA: \"h\" follows no number in h3"},
    // Signs.
    {AngleAxis::Ra, "+03:47:29", "RA: a right ascension takes no sign in +03:47:29"},
    {AngleAxis::Ra, "-03 47 29", "RA: a right ascension takes no sign in -03 47 29"},
    {AngleAxis::Ra, "03:-47:29", "RA: a right ascension takes no sign in 03:-47:29"},
    {AngleAxis::Dec, "+-24:06:18", "Dec: two signs in +-24:06:18"},
    {AngleAxis::Dec, "- +24:06:18", "Dec: two signs in - +24:06:18"},
    {AngleAxis::Dec, "24:-06:18", "Dec: a sign may only lead the value in 24:-06:18"},
    {AngleAxis::Dec, "24:06:18-", "Dec: a sign may only lead the value in 24:06:18-"},
    // Fractions before the last part, separators mixed, too many parts, stray characters.
    {AngleAxis::Ra, "03.5:47:00", "RA: hours must be a whole number when minutes follow in 03.5:47:00"},
    {AngleAxis::Dec, "24:06.5:00", "Dec: minutes must be a whole number when seconds follow in 24:06.5:00"},
    {AngleAxis::Ra, "03:47:29.08.1", "RA: the seconds do not read as a number in 03:47:29.08.1"},
    {AngleAxis::Ra, "03:47 29", "RA: colons, blanks and units are mixed in 03:47 29"},
    {AngleAxis::Ra, "03:47:29s", "RA: colons, blanks and units are mixed in 03:47:29s"},
    {AngleAxis::Dec, "24d 06 18", "Dec: colons, blanks and units are mixed in 24d 06 18"},
    {AngleAxis::Ra, "03:47:29:01", "RA: more than three parts in 03:47:29:01"},
    {AngleAxis::Ra, "03 47 29 01", "RA: more than three parts in 03 47 29 01"},
    {AngleAxis::Dec, "24°06′18.5″5", "Dec: more than three parts in 24°06′18.5″5"},
    {AngleAxis::Ra, "03:4x:29", "RA: unexpected \"x\" in 03:4x:29"},
    {AngleAxis::Ra, "03:47:29é", "RA: unexpected \"é\" in 03:47:29é"},
    {AngleAxis::Dec, "- 24", "Dec: not degrees, minutes and seconds (+24:06:18.5, 24d06m18.5s) nor degrees with a unit (24.105d) in - 24"},
};

TEST(Sexagesimal, RefusesWithTheFaultNamed) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.text);
        const SexagesimalReading reading = readUtf8(c.axis, c.text);
        EXPECT_FALSE(reading.deg.has_value()) << *reading.deg;
        EXPECT_EQ(reading.problem, c.problem);
    }
}

TEST(Sexagesimal, TellsSexagesimalFromDecimalText) {
    const std::string sexagesimal[] = {"03:47", "03 47 29", "3h", "3.79141h", "24d", "24°", "24′", "24'",
                                       "24\"", "47m", "29s", "3ʰ", "3H", "1\t2", "  -00 30 00 "};
    const std::string decimal[] = {"56.75", " 56.75\t", "-24,5", "+24.12", "1e1", "1E-5", "", "  ", "nan", "inf", "0x10", "−5"};
    for (const std::string& text : sexagesimal) {
        EXPECT_TRUE(looksSexagesimal(text)) << text;
    }
    for (const std::string& text : decimal) {
        EXPECT_FALSE(looksSexagesimal(text)) << text;
    }
}

TEST(Sexagesimal, AnglePartsNameThePartAtFault) {
    struct PartsCase {
        AngleAxis axis;
        bool negative;
        std::vector<std::string_view> parts;
        double deg;  // NAN: refused
        size_t partAtFault;
        std::string reason;
    };
    const PartsCase cases[] = {
        {AngleAxis::Ra, false, {"03", "47", "00"}, 56.75, 0, ""},
        {AngleAxis::Ra, false, {"3", "47,5"}, 56.875, 0, ""},
        {AngleAxis::Dec, true, {"00", "30", "00"}, -0.5, 0, ""},
        {AngleAxis::Dec, false, {"24.12"}, 24.12, 0, ""},
        {AngleAxis::Ra, false, {"24", "00"}, NAN, 0, "hours must be below 24"},
        {AngleAxis::Ra, false, {"3", "x"}, NAN, 1, "the minutes do not read as a number"},
        {AngleAxis::Ra, false, {"3", "-1"}, NAN, 1, "the minutes do not read as a number"},
        {AngleAxis::Ra, false, {"3", "4", ""}, NAN, 2, "the seconds are empty"},
        {AngleAxis::Ra, false, {"3", "4", "."}, NAN, 2, "the seconds do not read as a number"},
        {AngleAxis::Dec, false, {"24", "6.5", "1"}, NAN, 1, "minutes must be a whole number when seconds follow"},
        {AngleAxis::Dec, false, {"90", "00", "01"}, NAN, 3, "the value lies beyond 90°"},
        {AngleAxis::Dec, false, {}, NAN, 0, "an angle has one to three parts"},
        {AngleAxis::Dec, false, {"1", "2", "3", "4"}, NAN, 0, "an angle has one to three parts"},
    };
    for (const PartsCase& c : cases) {
        const AnglePartsReading reading = degreesOfAngleParts(c.axis, c.negative, c.parts);
        SCOPED_TRACE(c.reason);
        if (std::isnan(c.deg)) {
            EXPECT_FALSE(reading.deg.has_value());
            EXPECT_EQ(reading.partAtFault, c.partAtFault);
            EXPECT_EQ(reading.reason, c.reason);
        } else {
            ASSERT_TRUE(reading.deg.has_value()) << reading.reason;
            EXPECT_TRUE(sameBits(*reading.deg, c.deg)) << *reading.deg;
        }
    }
}

// Random values in every notation, generated by tests/sexagesimal_astropy.py: the exact value
// (the correctly rounded fraction of the rounded parts, from Python's exact arithmetic) and
// astropy's Angle of the same text, an independent reader.
struct AstropyCase {
    AngleAxis axis;
    const char* text;
    double exactDeg;
    double astropyDeg;
};
const AstropyCase kAstropyCases[] = {
#include "sexagesimal_astropy_cases.inc"
};

TEST(Sexagesimal, AgreesWithAstropyOnRandomValues) {
    ASSERT_EQ(std::size(kAstropyCases), 400u);
    for (const AstropyCase& c : kAstropyCases) {
        SCOPED_TRACE(c.text);
        const SexagesimalReading reading = readUtf8(c.axis, c.text);
        ASSERT_TRUE(reading.deg.has_value()) << reading.problem;
        EXPECT_TRUE(sameBits(*reading.deg, c.exactDeg)) << *reading.deg << " where " << c.exactDeg << " is exact";
        EXPECT_NEAR(*reading.deg, c.astropyDeg, 1e-12);
    }
}

}  // namespace
