// Parsing of the identifier field and the lookup of the records that carry an identifier.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "query/field_text.h"
#include "query/identifier_query.h"
#include "search/identifier_lookup.h"
#include "tests/support/sample_catalog.h"

using namespace std::string_view_literals;

namespace {

std::string keyText(const TycKey& key) { return std::string(key.begin(), key.end()); }

std::string trace(std::wstring_view text) { return testing::PrintToString(std::wstring(text)); }

// --- trimBlanks ---------------------------------------------------------------------------

TEST(TrimBlanks, RemovesOnlyOuterSpacesAndTabs) {
    struct Case {
        const wchar_t* text;
        const wchar_t* trimmed;
    };
    const Case cases[] = {
        {L"", L""},
        {L" ", L""},
        {L" \t \t", L""},
        {L"x", L"x"},
        {L" x", L"x"},
        {L"x\t", L"x"},
        {L"\t HIP 1007 \t", L"HIP 1007"},
        {L"  a \t b  ", L"a \t b"},            // inner blanks stay
        {L"\nTYC 1-1-1\r\n", L"\nTYC 1-1-1\r\n"},  // line breaks are not blanks
        {L"\u00A0x\u00A0", L"\u00A0x\u00A0"},      // nor the no-break space
        {L"\u3000x\u2003", L"\u3000x\u2003"},      // nor other Unicode spaces
        {L" \u00A0 ", L"\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.text));
        EXPECT_EQ(trimBlanks(c.text), c.trimmed);
    }
}

TEST(TrimBlanks, TakesOwnedTextToo) {
    std::wstring text = L"\tTYC 9502-209-1 ";
    EXPECT_EQ(trimBlanks(text), L"TYC 9502-209-1");
    EXPECT_EQ(text, L"\tTYC 9502-209-1 ");  // the argument is left alone
}

// --- parseBoundedDigits -------------------------------------------------------------------

TEST(ParseBoundedDigits, AcceptsOneToEightDigitsFromOneToTheLimit) {
    struct Case {
        std::wstring_view text;
        uint32_t limit;
        uint32_t value;  // 0: failure
    };
    const Case cases[] = {
        {L"1", 1, 1},
        {L"7", 9537, 7},
        {L"9537", 9537, 9537},
        {L"9538", 9537, 0},
        {L"95370", 9537, 0},
        {L"00000001", 3, 1},            // leading zeros within 8 characters
        {L"000000001", 3, 0},           // a ninth character fails, even a zero
        {L"000000001", 4294967295u, 0},
        {L"99999999", 99999999, 99999999},
        {L"99999999", 4294967295u, 99999999},
        {L"99999999", 99999998, 0},
        {L"123456789", 4294967295u, 0},
        {L"0", 9537, 0},                // zero is no identifier
        {L"00000000", 9537, 0},
        {L"1", 0, 0},                   // nothing is within a limit of 0
        {L"", 9537, 0},
        {L"+1", 9537, 0},
        {L"-1", 9537, 0},
        {L" 1", 9537, 0},
        {L"1 ", 9537, 0},
        {L"1-", 9537, 0},
        {L"1a", 9537, 0},
        {L"/", 9537, 0},                // the neighbours of "0" and "9"
        {L":", 9537, 0},
        {L"\uFF11", 9537, 0},           // full-width digit one
        {L"\u0661", 9537, 0},           // Arabic-Indic digit one
        {L"1\0"sv, 9537, 0},            // an embedded NUL is a character like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c.text));
        SCOPED_TRACE(c.limit);
        std::optional<uint32_t> value = parseBoundedDigits(c.text, c.limit);
        if (c.value == 0) {
            EXPECT_FALSE(value.has_value()) << *value;
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.value);
        }
    }
}

// --- parseIdQuery -------------------------------------------------------------------------

struct QueryCase {
    const wchar_t* text;
    bool accepted;
    IdKind kind;
    uint32_t hipNumber;
    const char* tycKey;  // 12 characters when kind is Tyc
};

QueryCase tyc(const wchar_t* text, const char* key) { return {text, true, IdKind::Tyc, 0, key}; }
QueryCase hip(const wchar_t* text, uint32_t number) { return {text, true, IdKind::Hip, number, ""}; }
QueryCase fails(const wchar_t* text) { return {text, false, IdKind::Tyc, 0, ""}; }

TEST(ParseIdQuery, ReadsTychoAndHipparcosIdentifiers) {
    const QueryCase cases[] = {
        tyc(L"TYC 9502-209-1", "9502 00209 1"),
        tyc(L"tyc 9502-209-1", "9502 00209 1"),
        tyc(L"tYc 9502-209-1", "9502 00209 1"),
        tyc(L" TYC9502-209-1 ", "9502 00209 1"),
        tyc(L"9502-209-1", "9502 00209 1"),
        tyc(L"TYC\t9502-209-1", "9502 00209 1"),
        tyc(L"\t TYC \t 9502-209-1\t ", "9502 00209 1"),
        tyc(L"TYC 00009502-209-1", "9502 00209 1"),
        fails(L"TYC 000009502-209-1"),
        tyc(L"TYC 9537-12121-3", "9537 12121 3"),
        tyc(L"TYC 1-1-1", "0001 00001 1"),
        tyc(L"TYC 1-8-1", "0001 00008 1"),
        tyc(L"TYC 0001-00008-00000001", "0001 00008 1"),
        fails(L"TYC 9538-1-1"),
        fails(L"TYC 1-12122-1"),
        fails(L"TYC 1-1-4"),
        fails(L"TYC 0-1-1"),
        fails(L"TYC 1-0-1"),
        fails(L"TYC 1-1-0"),
        fails(L"TYC 1-2-3-4"),
        fails(L"TYC 9502-209-1-"),
        fails(L"TYC 9502-209"),
        fails(L"TYC 9502--1"),
        fails(L"TYC -209-1"),
        fails(L"TYC 9502-209-"),
        fails(L"TYC 9502-"),
        fails(L"TYC -"),
        fails(L"TYC --"),
        fails(L"TYC 9502 - 209 - 1"),
        fails(L"TYC 9502 -209-1"),
        fails(L"TYC 9502-209- 1"),
        fails(L"TYC +9502-209-1"),
        fails(L"TYC 9502\u2010209\u20101"),   // Unicode hyphens are not hyphen-minus
        fails(L"TYC \uFF19502-209-1"),        // full-width digit
        fails(L"TYC 9502-209-1\n"),           // a line break is not trimmed
        fails(L"\u00A0TYC 9502-209-1"),       // nor a no-break space
        fails(L"TYC"),
        fails(L"TYC  \t "),
        fails(L"TY 9502-209-1"),
        fails(L"TYC HIP 1007"),
        hip(L"HIP 1007", 1007),
        hip(L"hip 1007", 1007),
        hip(L"HIP1007", 1007),
        hip(L"HIP  1007", 1007),
        hip(L"\tHiP\t1007 ", 1007),
        hip(L"HIP12", 12),
        hip(L"HIP 120404", 120404),
        fails(L"HIP 120405"),
        hip(L"HIP 00000001", 1),
        fails(L"HIP 000000001"),
        fails(L"HIP"),
        fails(L"HIP  "),
        fails(L"HIP 0"),
        fails(L"HIP -5"),
        fails(L"HIP +5"),
        fails(L"HIP 1007-1"),
        fails(L"HIP 1 2"),
        fails(L"HIP 1-1-1"),        // the HIP prefix decides the grammar
        fails(L"HIPTYC 1-1-1"),
        fails(L"1007"),
        fails(L""),
        fails(L"   "),
        fails(L" \t "),
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(trace(c.text));
        std::optional<IdQuery> query = parseIdQuery(c.text);
        if (!c.accepted) {
            EXPECT_FALSE(query.has_value());
            continue;
        }
        ASSERT_TRUE(query.has_value());
        EXPECT_EQ(query->kind, c.kind);
        EXPECT_EQ(query->hipNumber, c.hipNumber);
        if (c.kind == IdKind::Tyc) {
            EXPECT_EQ(keyText(query->tycKey), c.tycKey);
        } else {
            EXPECT_EQ(query->tycKey, TycKey{});  // a Hipparcos query carries no key
        }
    }
}

TEST(ParseIdQuery, ADefaultQueryIsAnEmptyTychoOne) {
    IdQuery query;
    EXPECT_EQ(query.kind, IdKind::Tyc);
    EXPECT_EQ(query.hipNumber, 0u);
    EXPECT_EQ(query.tycKey, TycKey{});
    EXPECT_EQ(sizeof(IdKind), 1u);
    EXPECT_EQ(static_cast<int>(IdKind::Hip), 1);
}

// --- findByIdentifier on a whole catalogue built in memory --------------------------------

void putTyc(StarRecord& record, const char* key) { std::memcpy(record.tyc, key, 12); }

// A full-size catalogue of empty records with a few identifiers placed where the scan must
// reach them: keys that differ only in their first or only in their last four bytes, a
// Hipparcos number shared out of key order, and the very last record.
const Catalog& builtCatalog() {
    static const std::vector<StarRecord> records = [] {
        std::vector<StarRecord> all(kRecordCount);
        std::memset(all.data(), 0, all.size() * sizeof(StarRecord));
        putTyc(all[5], "0001 00001 2");
        all[5].hip = 7;
        putTyc(all[6], "0001 00001 1");
        all[6].hip = 7;
        putTyc(all[7], "0002 00001 1");
        putTyc(all[200], "0001 00009 1");
        all[200].hip = 7;
        putTyc(all[kRecordCount - 1], "9537 12121 3");
        all[kRecordCount - 1].hip = 120404;
        return all;
    }();
    // Every record in cell 0: the lookup reads only the record count, the last entry.
    static const std::vector<uint32_t> index = [] {
        std::vector<uint32_t> entries(kIndexEntryCount, 0);
        entries[kCellCount] = kRecordCount;
        return entries;
    }();
    static const Catalog catalog{index.data(), records.data()};
    return catalog;
}

std::vector<uint32_t> recordsFound(const Catalog& catalog, const wchar_t* text) {
    std::optional<IdQuery> query = parseIdQuery(text);
    EXPECT_TRUE(query.has_value()) << trace(text);
    std::vector<uint32_t> found;
    if (!query) return found;
    MatchList matches = findByIdentifier(catalog, *query);
    for (const Match& m : matches.entries) {
        EXPECT_EQ(m.separation, 0.0);
        found.push_back(m.record);
    }
    return found;
}

TEST(FindByIdentifier, ComparesAllTwelveBytesOfTheKey) {
    const Catalog& catalog = builtCatalog();
    EXPECT_EQ(recordsFound(catalog, L"TYC 1-1-1"), std::vector<uint32_t>{6});
    EXPECT_EQ(recordsFound(catalog, L"TYC 1-1-2"), std::vector<uint32_t>{5});  // last word differs
    EXPECT_EQ(recordsFound(catalog, L"TYC 2-1-1"), std::vector<uint32_t>{7});  // first word differs
    EXPECT_EQ(recordsFound(catalog, L"TYC 1-9-1"), std::vector<uint32_t>{200});
    EXPECT_TRUE(recordsFound(catalog, L"TYC 1-1-3").empty());
    EXPECT_TRUE(recordsFound(catalog, L"TYC 3-1-1").empty());
}

TEST(FindByIdentifier, ScansToTheLastRecord) {
    const Catalog& catalog = builtCatalog();
    EXPECT_EQ(recordsFound(catalog, L"TYC 9537-12121-3"), std::vector<uint32_t>{kRecordCount - 1});
    EXPECT_EQ(recordsFound(catalog, L"HIP 120404"), std::vector<uint32_t>{kRecordCount - 1});
}

TEST(FindByIdentifier, ReturnsEveryCarrierOfAHipparcosNumberInRecordOrder) {
    const Catalog& catalog = builtCatalog();
    // Record order, not key order: record 5 holds the key ...2, record 6 the key ...1.
    EXPECT_EQ(recordsFound(catalog, L"HIP 7"), (std::vector<uint32_t>{5, 6, 200}));
    EXPECT_TRUE(recordsFound(catalog, L"HIP 8").empty());
}

// --- findByIdentifier on the sample sky -----------------------------------------------------

TEST(FindByIdentifierSampleSky, FindsRecordZeroByEitherIdentifier) {
    const Catalog& catalog = sampleCatalog();
    EXPECT_EQ(recordsFound(catalog, L"TYC 9502-209-1"), std::vector<uint32_t>{0});
    EXPECT_EQ(recordsFound(catalog, L"tyc 9502-209-1"), std::vector<uint32_t>{0});
    EXPECT_EQ(recordsFound(catalog, L"9502-209-1"), std::vector<uint32_t>{0});
    EXPECT_EQ(recordsFound(catalog, L"HIP 1007"), std::vector<uint32_t>{0});
}

TEST(FindByIdentifierSampleSky, HipparcosNumberSharedByThreeStars) {
    const Catalog& catalog = sampleCatalog();
    std::vector<uint32_t> found = recordsFound(catalog, L"HIP 103542");
    ASSERT_EQ(found.size(), 3u);
    const char* keys[] = {"9325 01020 1", "9325 01020 2", "9325 01020 3"};
    for (size_t i = 0; i < 3; ++i) {
        StarRecord record = readRecord(catalog.records + found[i]);
        EXPECT_EQ(std::string(record.tyc, 12), keys[i]);
        EXPECT_EQ(record.hip, 103542);
        if (i > 0) {
            EXPECT_LT(found[i - 1], found[i]);
        }
    }
}

TEST(FindByIdentifierSampleSky, WellFormedButAbsentIdentifierFindsNothing) {
    const Catalog& catalog = sampleCatalog();
    EXPECT_TRUE(recordsFound(catalog, L"TYC 1-1-1").empty());
    EXPECT_EQ(recordsFound(catalog, L"TYC 1-8-1").size(), 1u);
}

}  // namespace
