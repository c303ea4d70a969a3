// The "Copy table" text on the sample sky: header, line ends, fields in Export form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "present/decimal_separator.h"
#include "present/export_table.h"
#include "query/identifier_query.h"
#include "search/cone_search.h"
#include "search/identifier_lookup.h"
#include "tests/support/sample_catalog.h"
#include "tests/support/separator_scope.h"
#include "tests/support/shown_results.h"

namespace {

const std::wstring kHeader =
    L"TYC\tHIP\tRA_ICRS_deg\tDec_ICRS_deg\tBT_mag\tVT_mag\tSeparation_arcmin\t"
    L"PM_RAcosDec_mas_yr\tPM_Dec_mas_yr\r\n";

// The results the table of a test shows.
ShownResults shown;

// Shows a search's results on the sample sky for one test.
void show(MatchList results, SearchMode searchMode) {
    shown.catalog = sampleCatalog();
    shown.searchMode = searchMode;
    shown.currentResults = std::move(results);
}

std::wstring exportTableText() { return exportTableText(shown.rows()); }
void appendExportLine(std::wstring& text, size_t row) { appendExportLine(text, shown.rows(), row); }

void cone(double raDeg, double decDeg, double radiusDeg) {
    show(coneSearch(sampleCatalog(), raDeg, decDeg, radiusDeg), SearchMode::SkyRegion);
}

void identifier(const wchar_t* text) {
    std::optional<IdQuery> query = parseIdQuery(text);
    EXPECT_TRUE(query.has_value()) << "not an identifier";
    show(findByIdentifier(sampleCatalog(), query.value_or(IdQuery{})), SearchMode::Identifier);
}

// The lines of an export, each checked to end in CR LF and cut before it; a CR or LF
// anywhere else fails the test.
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            ADD_FAILURE() << "the last line has no CR LF";
            break;
        }
        std::wstring line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos) << "a lone CR or LF";
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

std::vector<std::wstring> fieldsOf(const std::wstring& line) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) return fields;
        start = tab + 1;
    }
}

TEST(ExportTable, HeaderIsTheNineColumnNames) {
    EXPECT_EQ(std::wstring(kExportHeaderLine), kHeader);
    EXPECT_EQ(kHeader.size(), 99u);
    show(MatchList{}, SearchMode::SkyRegion);
    EXPECT_EQ(exportTableText(), kHeader);  // no results: the header alone
}

TEST(ExportTable, OneIdentifierMatch) {
    identifier(L"TYC 9502-209-1");
    const std::wstring line = L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t\t14.3\t2.0\r\n";
    EXPECT_EQ(line.size(), 67u);
    const std::wstring text = exportTableText();
    EXPECT_EQ(text, kHeader + line);
    EXPECT_EQ((text.size() + 1) * 2, 334u);  // the clipboard block with its terminating 0
}

TEST(ExportTable, AbsentValuesAreEmptyFields) {
    identifier(L"TYC 9227-1028-1");
    std::vector<std::wstring> lines = linesOf(exportTableText());
    ASSERT_EQ(lines.size(), 2u);
    std::vector<std::wstring> fields = fieldsOf(lines[1]);
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[0], L"TYC 9227-1028-1");
    for (size_t empty : {1, 4, 6, 7, 8}) EXPECT_EQ(fields[empty], L"") << "field " << empty + 1;
    EXPECT_EQ(fields[5], L"11.796");
    EXPECT_TRUE(lines[1].ends_with(L"\t11.796\t\t\t")) << testing::PrintToString(lines[1]);
}

TEST(ExportTable, IdentifierSearchesHaveNoSeparation) {
    identifier(L"HIP 103542");
    std::vector<std::wstring> lines = linesOf(exportTableText());
    ASSERT_EQ(lines.size(), 4u);
    const wchar_t* tyc[] = {L"TYC 9325-1020-1", L"TYC 9325-1020-2", L"TYC 9325-1020-3"};
    for (size_t row = 0; row < 3; ++row) {
        std::vector<std::wstring> fields = fieldsOf(lines[row + 1]);
        ASSERT_EQ(fields.size(), 9u);
        EXPECT_EQ(fields[0], tyc[row]);  // record order
        EXPECT_EQ(fields[1], L"103542");
        EXPECT_EQ(fields[6], L"");
    }
}

TEST(ExportTable, DefaultConeEveryLineInExportForm) {
    SeparatorScope comma(L",");  // the export keeps full stops whatever the user's separator
    cone(56.75, 24.12, 0.35);
    ASSERT_EQ(shown.currentResults.size(), 17u);
    const std::wstring text = exportTableText();
    std::vector<std::wstring> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0] + L"\r\n", kHeader);
    EXPECT_EQ(text.find(L','), std::wstring::npos);

    for (size_t row = 0; row < 17; ++row) {
        std::vector<std::wstring> fields = fieldsOf(lines[row + 1]);
        ASSERT_EQ(fields.size(), 9u) << "line " << row + 2;
        EXPECT_TRUE(fields[0].starts_with(L"TYC "));
        // Positions with 8 decimals, separations with 3; never empty in a cone search.
        EXPECT_EQ(fields[2].size() - fields[2].find(L'.'), 9u) << fields[2];
        EXPECT_EQ(fields[3].size() - fields[3].find(L'.'), 9u) << fields[3];
        EXPECT_EQ(fields[6].size() - fields[6].find(L'.'), 4u) << fields[6];
    }

    std::vector<std::wstring> first = fieldsOf(lines[1]);
    EXPECT_EQ(first[0], L"TYC 1800-2222-1");
    EXPECT_EQ(first[6], L"3.813");
    std::vector<std::wstring> seventh = fieldsOf(lines[7]);
    std::vector<std::wstring> eighth = fieldsOf(lines[8]);
    EXPECT_EQ(seventh[0], L"TYC 1800-1961-1");
    EXPECT_EQ(eighth[0], L"TYC 1800-1961-2");
    EXPECT_EQ(seventh[6], L"10.878");
    EXPECT_EQ(eighth[6], L"10.878");
    EXPECT_EQ(seventh[2], eighth[2]);  // one shared position
    EXPECT_EQ(seventh[3], eighth[3]);
}

TEST(ExportTable, SearchNearbyFirstLines) {
    cone(3.14142312, -88.36287286, 0.25);
    std::vector<std::wstring> lines = linesOf(exportTableText());
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1], L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t0.000\t14.3\t2.0");
    EXPECT_EQ(lines[2], L"TYC 9502-246-1\t\t5.89144091\t-88.34930838\t13.651\t12.249\t4.802\t-1.4\t-8.9");
}

TEST(ExportTable, TheSameWhateverTheSeparatorAndFollowsTheModeOfTheMoment) {
    cone(3.14142312, -88.36287286, 0.01);
    const std::wstring withFullStop = exportTableText();
    {
        SeparatorScope comma(L",");
        EXPECT_EQ(exportTableText(), withFullStop);
    }

    EXPECT_EQ(withFullStop, kHeader + L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t0.000\t14.3\t2.0\r\n");
    shown.searchMode = SearchMode::Identifier;  // the separation is read with the mode
    EXPECT_EQ(exportTableText(), kHeader + L"TYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t\t14.3\t2.0\r\n");
}

TEST(ExportTable, LinesAppendToWhatIsThere) {
    identifier(L"HIP 1007");
    std::wstring text = L"x";
    appendExportLine(text, 0);
    EXPECT_EQ(text, L"xTYC 9502-209-1\t1007\t3.14142312\t-88.36287286\t7.283\t7.213\t\t14.3\t2.0\r\n");
    appendExportLine(text, 1);  // outside the results: nine empty fields
    EXPECT_TRUE(text.ends_with(L"2.0\r\n\t\t\t\t\t\t\t\t\r\n"));
}

}  // namespace
