// The query fields' text as read, the numbers the numeric fields accept, the reader of a whole
// query with its ranges and order, and the fields' messages.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "present/field_messages.h"
#include "query/field_text.h"
#include "query/search_query.h"

namespace {

std::string trace(std::wstring_view text) { return testing::PrintToString(std::wstring(text)); }

std::wstring blanks(size_t count) { return std::wstring(count, L' '); }

// --- the text as read ---------------------------------------------------------------------

TEST(FieldTextAsRead, TrimsBlanksAndReadsLongTextAsEmpty) {
    EXPECT_EQ(fieldTextAsRead(L"  56.75\t "), L"56.75");
    EXPECT_EQ(fieldTextAsRead(L" TYC 9502-209-1 "), L"TYC 9502-209-1");
    EXPECT_EQ(fieldTextAsRead(L"\t \t"), L"");
    EXPECT_EQ(fieldTextAsRead(L""), L"");
    EXPECT_EQ(fieldTextAsRead(L"56 75"), L"56 75");      // inner blanks stay
    EXPECT_EQ(fieldTextAsRead(L"\n56.75"), L"\n56.75");  // only spaces and tabs are blanks

    // The length counts before trimming: 139 units are read, 140 are not.
    EXPECT_EQ(fieldTextAsRead(blanks(134) + L"56.75"), L"56.75");
    EXPECT_EQ(fieldTextAsRead(blanks(135) + L"56.75"), L"");
    EXPECT_EQ(fieldTextAsRead(std::wstring(139, L'7')), std::wstring(139, L'7'));
    EXPECT_EQ(fieldTextAsRead(std::wstring(140, L'7')), L"");
    EXPECT_EQ(fieldTextAsRead(std::wstring(5000, L'7')), L"");
}

// --- numbers ------------------------------------------------------------------------------

struct NumberCase {
    std::wstring text;             // the field's whole text
    std::optional<double> value;   // nothing: refused
};

// With the right ascension's range, 0 to 360. Every text with a full stop is also tried with
// a comma in its place (below).
const NumberCase kRaCases[] = {
    {L"56.75", 56.75},
    {L" 56.75 ", 56.75},               // trimmed
    {L"\t56.75", 56.75},
    {L"+56.75", 56.75},
    {L"00056.750", 56.75},             // leading and trailing zeros
    {L"360", 360.0},                   // bound included
    {L"0", 0.0},                       // bound included
    {L"-0", 0.0},                      // -0 compares equal to 0
    {L"-0.000", 0.0},
    {L"5.", 5.0},
    {L".5", 0.5},
    {L"+.5", 0.5},
    {L"1,000", 1.0},                   // the comma is a decimal point, not grouping
    {L"0.1000000000000000055511151231257827", 0.1},  // read exactly, correctly rounded
    {L"360.00000000000000001", 360.0},  // rounds onto the bound, like the C library's reading
    {blanks(134) + L"56.75", 56.75},   // 139 units in all
    {blanks(135) + L"56.75", std::nullopt},  // 140 units: read as empty
    {L"1,000.5", std::nullopt},        // second point
    {L"56.7.5", std::nullopt},
    {L"1e1", std::nullopt},            // no exponent
    {L"1E1", std::nullopt},
    {L"inf", std::nullopt},
    {L"nan", std::nullopt},
    {L"0x10", std::nullopt},
    {L"+-5", std::nullopt},            // second sign
    {L"-+5", std::nullopt},
    {L"--5", std::nullopt},
    {L"++5", std::nullopt},
    {L"5-", std::nullopt},
    {L"5+1", std::nullopt},
    {L"-", std::nullopt},
    {L"+", std::nullopt},
    {L".", std::nullopt},
    {L"-.", std::nullopt},
    {L"56 75", std::nullopt},          // inner blank
    {L"56.75\n", std::nullopt},        // a line feed is not a blank
    {L"360.0000001", std::nullopt},    // outside the range
    {L"-1", std::nullopt},
    {L"-0.0000001", std::nullopt},
    {L"", std::nullopt},
    {L"   ", std::nullopt},
    {L"\u221256", std::nullopt},       // the minus sign U+2212 is not "-"
    {L"\u00A056.75", std::nullopt},    // a no-break space is not a blank
    {L"\uFF15\uFF16", std::nullopt},   // full-width digits
    {L"\u0665", std::nullopt},         // Arabic-Indic five
    {L"56\u066B75", std::nullopt},     // Arabic decimal separator
    {L"56;75", std::nullopt},
    {L"\u00B056", std::nullopt},       // a degree sign
    {L"56\u00B0", std::nullopt},
};

std::wstring withComma(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'.') c = L',';
    return text;
}

void expectNumber(const std::wstring& text, double low, double high, std::optional<double> value) {
    SCOPED_TRACE(trace(text));
    std::optional<double> read = parseNumberFieldText(text, low, high);
    ASSERT_EQ(read.has_value(), value.has_value());
    if (value) {
        EXPECT_EQ(*read, *value);  // exactly the same double
    }
}

TEST(ParseNumberFieldText, AcceptsExactlyTheSignedDecimalForms) {
    for (const NumberCase& c : kRaCases) expectNumber(c.text, 0.0, 360.0, c.value);
}

TEST(ParseNumberFieldText, TakesTheCommaAsTheDecimalPointToo) {
    for (const NumberCase& c : kRaCases) {
        // The same verdicts: "1,000.5" becomes "1,000,5", still with two decimal points.
        expectNumber(withComma(c.text), 0.0, 360.0, c.value);
    }
    expectNumber(L"56,75", 0.0, 360.0, 56.75);
    expectNumber(L",5", 0.0, 360.0, 0.5);
    expectNumber(L"5,", 0.0, 360.0, 5.0);
    expectNumber(L"5,5,", 0.0, 360.0, std::nullopt);
    expectNumber(L"1.000,5", 0.0, 360.0, std::nullopt);
}

TEST(ParseNumberFieldText, MinusZeroKeepsItsSign) {
    std::optional<double> zero = parseNumberFieldText(L"-0", 0.0, 360.0);
    ASSERT_TRUE(zero.has_value());
    EXPECT_TRUE(std::signbit(*zero));
}

TEST(ParseNumberText, ReadsTextAlreadyTrimmed) {
    EXPECT_EQ(parseNumberText(L"24,12", -90.0, 90.0), 24.12);
    EXPECT_EQ(parseNumberText(L" 24.12", -90.0, 90.0), std::nullopt);  // a blank is not allowed
    EXPECT_EQ(parseNumberText(L"", -90.0, 90.0), std::nullopt);
}

// --- the whole query ----------------------------------------------------------------------

// The sky-region query with one field's text replaced; the others are the start-up values.
QueryReading regionWith(QueryField field, const std::wstring& text) {
    std::wstring ra = L"56.75", dec = L"24.12", radius = L"0.35";
    if (field == QueryField::Ra) ra = text;
    if (field == QueryField::Dec) dec = text;
    if (field == QueryField::Radius) radius = text;
    return readSearchQuery(SearchMode::SkyRegion, QueryTexts{ra, dec, radius, L"not read"});
}

double valueOf(const SearchQuery& query, QueryField field) {
    return field == QueryField::Ra ? query.raDeg : field == QueryField::Dec ? query.decDeg : query.radiusDeg;
}

TEST(SearchQuery, RangesIncludeTheirBoundsAndNothingBeyond) {
    struct Case {
        QueryField field;
        const wchar_t* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {QueryField::Ra, L"0", 0.0},
        {QueryField::Ra, L"360", 360.0},
        {QueryField::Ra, L"360,0000001", std::nullopt},
        {QueryField::Ra, L"-0,0000001", std::nullopt},
        {QueryField::Ra, L"400", std::nullopt},
        {QueryField::Dec, L"-90", -90.0},
        {QueryField::Dec, L"90", 90.0},
        {QueryField::Dec, L"+90,0", 90.0},
        {QueryField::Dec, L"24,12", 24.12},
        {QueryField::Dec, L"-88.36287286", -88.36287286},
        {QueryField::Dec, L"-90.0000001", std::nullopt},
        {QueryField::Dec, L"90,0000001", std::nullopt},
        {QueryField::Dec, L"\u221290", std::nullopt},
        {QueryField::Radius, L"0.01", 0.01},
        {QueryField::Radius, L"0,01", 0.01},
        {QueryField::Radius, L"0,35", 0.35},
        {QueryField::Radius, L"5", 5.0},
        {QueryField::Radius, L"5,000", 5.0},
        {QueryField::Radius, L"0.0099999", std::nullopt},
        {QueryField::Radius, L"5.0000001", std::nullopt},
        {QueryField::Radius, L"0", std::nullopt},
        {QueryField::Radius, L"-0", std::nullopt},
        {QueryField::Radius, L"9", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << static_cast<int>(c.field) << " " << trace(c.text));
        const QueryReading reading = regionWith(c.field, c.text);
        ASSERT_EQ(reading.query.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(valueOf(*reading.query, c.field), *c.value);
            EXPECT_EQ(reading.query->mode, SearchMode::SkyRegion);
        } else {
            EXPECT_EQ(reading.failedField, c.field);
        }
    }
}

TEST(SearchQuery, OnlyTheFirstFailingFieldIsReportedAndEachModeReadsItsOwn) {
    EXPECT_EQ(readSearchQuery(SearchMode::SkyRegion, {L"400", L"24.12", L"9", L""}).failedField, QueryField::Ra);
    EXPECT_EQ(readSearchQuery(SearchMode::SkyRegion, {L"56.75", L"-91", L"9", L""}).failedField, QueryField::Dec);
    // The identifier's text plays no part in a sky-region query, nor the region's in an
    // identifier query.
    const QueryReading region = readSearchQuery(SearchMode::SkyRegion, {L" 3,5 ", L"-8", L"5", L"nonsense"});
    ASSERT_TRUE(region.query.has_value());
    EXPECT_EQ(region.query->raDeg, 3.5);
    EXPECT_EQ(region.query->decDeg, -8.0);
    EXPECT_EQ(region.query->radiusDeg, 5.0);
    const QueryReading identifier = readSearchQuery(SearchMode::Identifier, {L"400", L"", L"", L" tyc 9502-209-1 "});
    ASSERT_TRUE(identifier.query.has_value());
    EXPECT_EQ(identifier.query->mode, SearchMode::Identifier);
    EXPECT_EQ(identifier.query->identifier.kind, IdKind::Tyc);
    EXPECT_EQ(std::string(identifier.query->identifier.tycKey.data(), 12), "9502 00209 1");
    EXPECT_EQ(readSearchQuery(SearchMode::Identifier, {L"", L"", L"", L"TYC 9502-209"}).failedField,
              QueryField::Identifier);
    // The identifier field's text of 140 units reads as empty, like the numbers'.
    EXPECT_FALSE(readSearchQuery(SearchMode::Identifier, {L"", L"", L"", blanks(132) + L"HIP 1007"}).query);
    EXPECT_TRUE(readSearchQuery(SearchMode::Identifier, {L"", L"", L"", blanks(131) + L"HIP 1007"}).query);
}

TEST(FieldMessages, InBothLanguages) {
    const BilingualText ra = fieldMessage(QueryField::Ra);
    const BilingualText dec = fieldMessage(QueryField::Dec);
    const BilingualText radius = fieldMessage(QueryField::Radius);
    const BilingualText identifier = fieldMessage(QueryField::Identifier);
    EXPECT_STREQ(ra.english, L"RA must be between 0\u00B0 and 360\u00B0.");
    EXPECT_STREQ(ra.spanish, L"La AR debe estar entre 0\u00B0 y 360\u00B0.");
    EXPECT_STREQ(dec.english, L"Declination must be between \u221290\u00B0 and +90\u00B0.");
    EXPECT_STREQ(dec.spanish, L"La declinaci\u00F3n debe estar entre \u221290\u00B0 y +90\u00B0.");
    EXPECT_STREQ(radius.english, L"Choose a radius from 0.01\u00B0 to 5\u00B0.");
    EXPECT_STREQ(radius.spanish, L"Elige un radio de 0,01\u00B0 a 5\u00B0.");
    EXPECT_STREQ(identifier.english, L"Use TYC 9502-209-1 or HIP 1007.");
    EXPECT_STREQ(identifier.spanish, L"Usa TYC 9502-209-1 o HIP 1007.");

    // The declination messages carry the minus sign, never a hyphen.
    EXPECT_EQ(std::wstring(dec.english).find(L'-'), std::wstring::npos);
    EXPECT_EQ(std::wstring(dec.spanish).find(L'-'), std::wstring::npos);

    EXPECT_STREQ(inLanguage(dec, UiLanguage::English), dec.english);
    EXPECT_STREQ(inLanguage(dec, UiLanguage::Spanish), dec.spanish);
}

}  // namespace
