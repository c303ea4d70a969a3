// Catalogue values as screen and export text: numbers, missing marks, identifiers and cells.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "present/decimal_separator.h"
#include "present/value_format.h"
#include "query/identifier_query.h"
#include "search/identifier_lookup.h"
#include "tests/support/sample_catalog.h"
#include "tests/support/separator_scope.h"
#include "tests/support/shown_results.h"

namespace {

const std::wstring kDash = L"\u2014";

std::string trace(std::wstring_view text) { return testing::PrintToString(std::wstring(text)); }

// The results the cells of a test come from; each test starts from none.
ShownResults shown;

struct FreshResults {
    FreshResults() { shown = ShownResults{}; }
};

std::wstring formatCell(size_t row, uint32_t kind, FormatMode mode) { return formatCell(shown.rows(), row, kind, mode); }

std::wstring withComma(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'.') c = L',';
    return text;
}

// --- numbers ------------------------------------------------------------------------------

struct NumberCase {
    double value;
    int decimals;
    const wchar_t* text;  // with a full stop
};

const NumberCase kNumbers[] = {
    {0.25, 2, L"0.25"},
    {56.75, 2, L"56.75"},
    {2.0, 1, L"2.0"},                    // a whole number keeps its decimals
    {0.0, 3, L"0.000"},
    {-0.0, 3, L"-0.000"},                // negative zero keeps its sign, as "%.*f" does
    {-451 * 1e-8, 5, L"-0.00000"},       // rounds to zero, still negative
    {-451 * 1e-8, 8, L"-0.00000451"},
    {-40.328125, 5, L"-40.32812"},       // exact tie: to the even digit
    {45.484375, 5, L"45.48438"},         // exact tie: to the even digit
    {0.125, 2, L"0.12"},
    {0.375, 2, L"0.38"},
    {0.1875, 3, L"0.188"},
    {-2.5, 0, L"-2"},
    {189.392945, 5, L"189.39294"},       // the double lies just below the half
    {9.461135, 5, L"9.46114"},           // and this one just above it
    {3.14142312, 5, L"3.14142"},
    {359.99988138, 8, L"359.99988138"},
    {-89.88966316, 8, L"-89.88966316"},
    {12345.6, 1, L"12345.6"},            // no digit grouping
    {double{14.3f}, 1, L"14.3"},         // binary32 values widened to double
    {double{7.283f}, 3, L"7.283"},
    {double{-4418.0f}, 1, L"-4418.0"},
};

TEST(FormatNumber, ExportIsTheFixedPointTextWithAFullStop) {
    SeparatorScope comma(L",");  // the export never follows the user's separator
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(trace(c.text));
        EXPECT_EQ(formatNumber(c.value, c.decimals, FormatMode::Export), c.text);
    }
}

TEST(FormatNumber, DisplayFollowsAFullStopSeparator) {
    SeparatorScope fullStop(L".");
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(trace(c.text));
        EXPECT_EQ(formatNumber(c.value, c.decimals, FormatMode::Display), c.text);
        EXPECT_EQ(formatLocalized(c.value, c.decimals), c.text);
    }
}

TEST(FormatNumber, DisplayFollowsACommaSeparator) {
    SeparatorScope comma(L",");
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(trace(c.text));
        EXPECT_EQ(formatNumber(c.value, c.decimals, FormatMode::Display), withComma(c.text));
        EXPECT_EQ(formatLocalized(c.value, c.decimals), withComma(c.text));
    }
}

TEST(FormatNumber, AnyNonZeroModeActsAsExport) {
    SeparatorScope comma(L",");
    for (uint8_t raw : {1, 2, 7, 255}) {
        FormatMode mode{raw};
        EXPECT_EQ(formatNumber(0.25, 2, mode), L"0.25");
        EXPECT_EQ(formatNumber(std::nan(""), 3, mode), L"");
        EXPECT_EQ(missingMark(mode), L"");
    }
}

TEST(FormatNumber, NanAndInfinityGiveTheMissingMark) {
    const double absent[] = {
        double{absentValue()},                          // the catalogue's own absent marker
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double value : absent) {
        EXPECT_EQ(formatNumber(value, 3, FormatMode::Display), kDash);
        EXPECT_EQ(formatNumber(value, 1, FormatMode::Export), L"");
    }
}

TEST(FormatNumber, TheLargestFiniteValuesAreStillNumbers) {
    // All 309 integer digits and the decimals, never a cut text.
    std::wstring text = formatNumber(DBL_MAX, 8, FormatMode::Export);
    EXPECT_EQ(text.size(), 309u + 1 + 8);
    EXPECT_EQ(text.substr(0, 5), L"17976");
    EXPECT_EQ(text.substr(text.size() - 9), L".00000000");
    EXPECT_EQ(formatNumber(-DBL_MAX, 1, FormatMode::Export).size(), 1u + 309 + 1 + 1);
    EXPECT_EQ(formatNumber(DBL_TRUE_MIN, 8, FormatMode::Export), L"0.00000000");
    EXPECT_EQ(formatNumber(-DBL_TRUE_MIN, 8, FormatMode::Export), L"-0.00000000");
}

TEST(MissingMark, IsAnEmDashOnScreenAndNothingInTheExport) {
    EXPECT_EQ(missingMark(FormatMode::Display), kDash);
    EXPECT_EQ(kDash.size(), 1u);
    EXPECT_EQ(kDash[0], 0x2014);
    EXPECT_EQ(missingMark(FormatMode::Export), L"");
}

// --- the user's separator -----------------------------------------------------------------

TEST(FormatLocalized, OnlyASeparatorStartingWithACommaReplacesTheFullStop) {
    struct Case {
        const wchar_t* separator;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L",", L"-40,32812"},
        {L",x", L"-40,32812"},      // only the first unit counts
        {L".", L"-40.32812"},
        {L"", L"-40.32812"},        // a failed query leaves the full stop
        {L"\u066B", L"-40.32812"},  // Arabic decimal separator
        {L"\u060C", L"-40.32812"},  // Arabic comma is not a comma
        {L";", L"-40.32812"},
        {L" ,", L"-40.32812"},
        {L"\u00B7", L"-40.32812"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.separator));
        SeparatorScope separator(c.separator);
        EXPECT_EQ(formatLocalized(-40.328125, 5), c.text);
        EXPECT_EQ(formatNumber(-40.328125, 8, FormatMode::Export), L"-40.32812500");
    }
}

TEST(FormatLocalized, AsksForTheSeparatorAtEveryCall) {
    {
        SeparatorScope comma(L",");
        EXPECT_EQ(formatLocalized(56.75, 2), L"56,75");
    }
    {
        SeparatorScope fullStop(L".");
        EXPECT_EQ(formatLocalized(56.75, 2), L"56.75");
    }
    SeparatorScope comma(L",");
    EXPECT_EQ(formatLocalized(0.25, 2), L"0,25");
}

TEST(FormatLocalized, WithoutAStandInFollowsThePlatform) {
    ASSERT_EQ(decimalSeparatorOverride, nullptr);
    std::wstring separator = platformDecimalSeparator();
#ifdef _WIN32
    EXPECT_FALSE(separator.empty());  // every Windows locale has a decimal separator
#endif
    bool comma = !separator.empty() && separator[0] == L',';
    EXPECT_EQ(formatLocalized(56.75, 2), comma ? L"56,75" : L"56.75");
}

#ifndef _WIN32
// Sets an environment variable for the life of the scope.
struct EnvScope {
    EnvScope(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (hadValue) saved = old;
        setenv(name, value, 1);
    }
    ~EnvScope() {
        if (hadValue)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    bool hadValue;
    std::string saved;
};

TEST(PlatformDecimalSeparator, ReadsTheLocaleNamedByTheEnvironment) {
    {
        EnvScope all("LC_ALL", "C");
        EXPECT_EQ(platformDecimalSeparator(), L".");
    }
    {
        EnvScope all("LC_ALL", "xx_NOWHERE.bogus");  // not installed anywhere
        EXPECT_EQ(platformDecimalSeparator(), L"");
        EXPECT_EQ(formatLocalized(0.25, 2), L"0.25");
    }
}
#endif

// --- formatTyc ----------------------------------------------------------------------------

StarRecord recordWithTyc(const char (&tyc)[13]) {
    StarRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.tyc, tyc, 12);
    return record;
}

TEST(FormatTyc, ReadsThreeNumbersAsPercentDDoes) {
    struct Case {
        const char tyc[13];
        const wchar_t* text;
    };
    const Case cases[] = {
        {"9502 00209 1", L"TYC 9502-209-1"},
        {"0001 00008 1", L"TYC 1-8-1"},
        {"9537 12121 3", L"TYC 9537-12121-3"},
        {"0001 00001 1", L"TYC 1-1-1"},
        {"0000 00000 0", L"TYC 0-0-0"},          // a number of zeros keeps one
        {"0100 01020 2", L"TYC 100-1020-2"},     // only leading zeros go
        {"  12\t34\n56 ", L"TYC 12-34-56"},     // any white space before a number
        {"\v1\f2\r3     ", L"TYC 1-2-3"},
        {"+1 +2 +03   ", L"TYC 1-2-3"},
        {"9502-209-1  ", L"TYC 9502--209--1"},  // "-209" is a signed number to "%d"
        {"1 2 3 4 5 6 ", L"TYC 1-2-3"},          // reading stops after three
        {"1 2 3x      ", L"TYC 1-2-3"},
        {"1 2 99999999", L"TYC 1-2-99999999"},
        {"9502 00209  ", L"\u2014"},             // fewer than three numbers
        {"9502 00209 x", L"\u2014"},
        {"9502 x 1    ", L"\u2014"},
        {"            ", L"\u2014"},
        {"1 2 - 3     ", L"\u2014"},             // a sign must touch its digits
        {"1 2 +-3     ", L"\u2014"},
        {"999999999999", L"\u2014"},             // beyond int: no number
        {"1 9999999999", L"\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tyc);
        EXPECT_EQ(formatTyc(recordWithTyc(c.tyc)), c.text);
    }
}

TEST(FormatTyc, DamagedBytesGiveTheDash) {
    StarRecord zero = recordWithTyc("            ");
    std::memset(zero.tyc, 0, 12);
    EXPECT_EQ(formatTyc(zero), kDash);

    StarRecord cut = recordWithTyc("9502 00209 1");
    cut.tyc[4] = '\0';  // a NUL ends the text: only one number
    EXPECT_EQ(formatTyc(cut), kDash);

    StarRecord high = recordWithTyc("9502 00209 1");
    high.tyc[10] = static_cast<char>(0xA0);  // not white space in the C locale
    EXPECT_EQ(formatTyc(high), kDash);
}

TEST(FormatTyc, NeverReadsOnIntoTheHipparcosField) {
    // Two numbers in the field and digits right after it: the field alone decides.
    StarRecord record = recordWithTyc("9502 00209  ");
    std::memcpy(&record.hip, "1234", 4);
    EXPECT_EQ(formatTyc(record), kDash);

    StarRecord touching = recordWithTyc("9502 00209 1");
    std::memcpy(&touching.hip, "2345", 4);
    EXPECT_EQ(formatTyc(touching), L"TYC 9502-209-1");
}

TEST(HipNumber, KeepsItsSignInTheExport) {
    // A catalogue from outside that slipped a negative number past every check would show it
    // as what it is, never as 4294967295.
    const struct {
        int32_t hip;
        const char* written;
    } cases[] = {{1007, "1007"}, {-1, "-1"}, {std::numeric_limits<int32_t>::min(), "-2147483648"}, {120'405, "120405"}};
    for (const auto& c : cases) {
        StarRecord record = recordWithTyc("9502 00209 1");
        record.hip = c.hip;
        std::string text;
        appendExportValue(text, record, ResultColumn::Hip);
        EXPECT_EQ(text, c.written) << c.hip;
    }
}

// --- formatCell on a small catalogue ------------------------------------------------------

StarRecord smallRecord(int64_t raE8, int64_t decE8, float bt, float vt, float pmRa, float pmDec,
                       const char (&tyc)[13], int32_t hip) {
    StarRecord r = recordWithTyc(tyc);
    r.raE8 = raE8;
    r.decE8 = decE8;
    r.bt = bt;
    r.vt = vt;
    r.pmRa = pmRa;
    r.pmDec = pmDec;
    r.hip = hip;
    return r;
}

const StarRecord kSmallRecords[] = {
    smallRecord(314142312, -8836287286, 7.283f, 7.213f, 14.3f, 2.0f, "9502 00209 1", 1007),
    smallRecord(0, 451, absentValue(), 11.796f, absentValue(), absentValue(), "9227 01028 1", 0),
    smallRecord(35999988138, 8983233298, 12.764f, absentValue(), -4418.0f, 10277.3f,
                "0001 00008 1", 120404),
};

// Results over the small catalogue: row 0 is record 2, row 1 record 0, row 2 record 1.
struct SmallResults : FreshResults {
    SmallResults(SearchMode searchMode) {
        shown.catalog = Catalog{nullptr, kSmallRecords};
        shown.searchMode = searchMode;
        shown.currentResults.entries = {{2, 12.3456}, {0, 0.0}, {1, 299.9995}};
    }
};

std::wstring rowText(size_t row, FormatMode mode) {
    std::wstring text;
    for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind) {
        if (kind != TycColumn) text += L';';
        text += formatCell(row, kind, mode);
    }
    return text;
}

TEST(FormatCell, GivesEveryKindOfARow) {
    SeparatorScope comma(L",");
    SmallResults results(SearchMode::SkyRegion);
    EXPECT_EQ(rowText(0, FormatMode::Display),
              L"TYC 1-8-1;120404;359,99988;89,83233;12,764;\u2014;12,346;-4418,0;10277,3");
    EXPECT_EQ(rowText(0, FormatMode::Export),
              L"TYC 1-8-1;120404;359.99988138;89.83233298;12.764;;12.346;-4418.0;10277.3");
    EXPECT_EQ(rowText(1, FormatMode::Display),
              L"TYC 9502-209-1;1007;3,14142;-88,36287;7,283;7,213;0,000;14,3;2,0");
    EXPECT_EQ(rowText(2, FormatMode::Display),
              L"TYC 9227-1028-1;\u2014;0,00000;0,00000;\u2014;11,796;300,000;\u2014;\u2014");
    EXPECT_EQ(rowText(2, FormatMode::Export),
              L"TYC 9227-1028-1;;0.00000000;0.00000451;;11.796;300.000;;");
}

TEST(FormatCell, OutsideTheRowsOrKindsGivesEmptyText) {
    SmallResults results(SearchMode::SkyRegion);
    for (FormatMode mode : {FormatMode::Display, FormatMode::Export}) {
        EXPECT_EQ(formatCell(0, 9, mode), L"");
        EXPECT_EQ(formatCell(0, 0xFFFFFFFFu, mode), L"");
        EXPECT_EQ(formatCell(3, TycColumn, mode), L"");  // row == number of results
        EXPECT_EQ(formatCell(3, SeparationColumn, mode), L"");
        EXPECT_EQ(formatCell(SIZE_MAX, HipColumn, mode), L"");
        EXPECT_EQ(formatCell(2, PmDecColumn, mode), missingMark(mode));  // the last cell is inside
    }
}

TEST(FormatCell, WithNoResultsEveryRowIsEmpty) {
    FreshResults scope;
    shown.catalog = Catalog{nullptr, kSmallRecords};
    for (FormatMode mode : {FormatMode::Display, FormatMode::Export})
        for (size_t row : {size_t{0}, size_t{1}, SIZE_MAX})
            for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind)
                EXPECT_EQ(formatCell(row, kind, mode), L"");
}

TEST(FormatCell, SeparationFollowsTheSearchModeOfTheMoment) {
    SeparatorScope fullStop(L".");
    SmallResults results(SearchMode::Identifier);
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Display), kDash);
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Export), L"");
    EXPECT_EQ(formatCell(1, SeparationColumn, FormatMode::Display), kDash);
    shown.searchMode = SearchMode::SkyRegion;
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Display), L"12.346");
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Export), L"12.346");
    EXPECT_EQ(formatCell(1, SeparationColumn, FormatMode::Display), L"0.000");
}

TEST(FormatCell, NonZeroModeActsAsExport) {
    SeparatorScope comma(L",");
    SmallResults results(SearchMode::Identifier);
    EXPECT_EQ(formatCell(1, RaColumn, FormatMode{9}), L"3.14142312");
    EXPECT_EQ(formatCell(0, VtColumn, FormatMode{9}), L"");
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode{9}), L"");
}

// --- formatCell on the sample sky ---------------------------------------------------------

// The record that carries a Tycho identifier in the sample sky, found as the program finds it.
uint32_t sampleRecord(const wchar_t* identifier) {
    std::optional<IdQuery> query = parseIdQuery(identifier);
    EXPECT_TRUE(query.has_value()) << trace(identifier);
    if (!query) return 0;
    MatchList matches = findByIdentifier(sampleCatalog(), *query);
    EXPECT_EQ(matches.size(), 1u) << trace(identifier);
    return matches.empty() ? 0 : matches[0].record;
}

// The sample sky with one identifier search's results as the table's rows.
struct SampleResults : FreshResults {
    explicit SampleResults(const wchar_t* identifier) {
        shown.catalog = sampleCatalog();
        shown.searchMode = SearchMode::Identifier;
        shown.currentResults.entries = {{sampleRecord(identifier), 0.0}};
    }
};

TEST(FormatCellSampleSky, RecordZeroInBothModes) {
    SeparatorScope fullStop(L".");
    SampleResults results(L"TYC 9502-209-1");
    ASSERT_EQ(shown.currentResults[0].record, 0u);
    EXPECT_EQ(rowText(0, FormatMode::Display),
              L"TYC 9502-209-1;1007;3.14142;-88.36287;7.283;7.213;\u2014;14.3;2.0");
    EXPECT_EQ(rowText(0, FormatMode::Export),
              L"TYC 9502-209-1;1007;3.14142312;-88.36287286;7.283;7.213;;14.3;2.0");
}

TEST(FormatCellSampleSky, RecordZeroWithACommaSeparator) {
    SeparatorScope comma(L",");
    SampleResults results(L"TYC 9502-209-1");
    const uint32_t kinds[] = {RaColumn, DecColumn, BtColumn, VtColumn, PmRaColumn, PmDecColumn};
    const wchar_t* display[] = {L"3,14142", L"-88,36287", L"7,283", L"7,213", L"14,3", L"2,0"};
    const wchar_t* exported[] = {L"3.14142312", L"-88.36287286", L"7.283", L"7.213", L"14.3", L"2.0"};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(formatCell(0, kinds[i], FormatMode::Display), display[i]);
        EXPECT_EQ(formatCell(0, kinds[i], FormatMode::Export), exported[i]);
    }
}

TEST(FormatCellSampleSky, NamedStars) {
    struct Case {
        const wchar_t* star;
        uint32_t kind;
        const wchar_t* display;
        const wchar_t* exported;
    };
    const Case cases[] = {
        {L"TYC 9498-462-1", HipColumn, L"\u2014", L""},
        {L"TYC 9372-1058-1", VtColumn, L"\u2014", L""},
        {L"TYC 9372-1058-1", PmRaColumn, L"14.6", L"14.6"},
        {L"TYC 9372-1058-1", PmDecColumn, L"19.0", L"19.0"},
        {L"TYC 9227-1028-1", BtColumn, L"\u2014", L""},
        {L"TYC 9227-1028-1", PmRaColumn, L"\u2014", L""},
        {L"TYC 9227-1028-1", PmDecColumn, L"\u2014", L""},
        {L"TYC 9227-1028-1", HipColumn, L"\u2014", L""},
        {L"TYC 9227-1028-1", VtColumn, L"11.796", L"11.796"},
        {L"TYC 290-1109-1", DecColumn, L"-0.00000", L"-0.00000451"},
        {L"TYC 290-1109-1", PmRaColumn, L"-21.9", L"-21.9"},
        {L"TYC 9516-693-1", RaColumn, L"189.39294", L"189.39294500"},
        {L"TYC 9494-603-1", RaColumn, L"9.46114", L"9.46113500"},
        {L"TYC 7903-490-1", DecColumn, L"-40.32812", L"-40.32812500"},
        {L"TYC 4313-769-1", RaColumn, L"45.48438", L"45.48437500"},
        {L"TYC 1-8-1", TycColumn, L"TYC 1-8-1", L"TYC 1-8-1"},
        {L"TYC 1-8-1", RaColumn, L"2.31750", L"2.31750494"},
        {L"TYC 1-8-1", DecColumn, L"2.23184", L"2.23184345"},
        {L"TYC 1-8-1", PmRaColumn, L"-16.3", L"-16.3"},
        {L"TYC 9502-246-1", PmRaColumn, L"-1.4", L"-1.4"},
        {L"TYC 9502-246-1", PmDecColumn, L"-8.9", L"-8.9"},
    };
    SeparatorScope fullStop(L".");
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.star));
        SCOPED_TRACE(c.kind);
        SampleResults results(c.star);
        EXPECT_EQ(formatCell(0, c.kind, FormatMode::Display), c.display);
        EXPECT_EQ(formatCell(0, c.kind, FormatMode::Export), c.exported);
    }
}

TEST(FormatCellSampleSky, TheSameRowAfterASwitchToSkyRegion) {
    SeparatorScope fullStop(L".");
    SampleResults results(L"TYC 9502-209-1");
    shown.currentResults.entries[0].separation = 4.802;
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Display), kDash);
    shown.searchMode = SearchMode::SkyRegion;
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Display), L"4.802");
    EXPECT_EQ(formatCell(0, SeparationColumn, FormatMode::Export), L"4.802");
}

}  // namespace
