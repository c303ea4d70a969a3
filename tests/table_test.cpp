// The table library's rules as tables of cases: the UTF-8 decoder, the quoting of a field in
// csv and ecsv (and its escaping in votable), which values and names each output format can
// carry, input bytes in messages, tables of targets read or refused (long windows of them in
// pieces at once), and the value read back from a quoted CSV field.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include <string>
#include <string_view>
#include <vector>

#include "table/message_bytes.h"
#include "table/table_output.h"
#include "table/table_reader.h"
#include "table/utf8.h"

namespace {

TEST(Utf8Decoder, EachSequenceGivesItsCharacterOrOneReplacementOverTheBytesItTook) {
    struct Case {
        const char* what;
        std::string_view bytes;  // the decoder reads the sequence at the start
        char32_t codePoint;
        size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "A", U'A', 1, true},
        {"NUL", std::string_view("\0", 1), 0, 1, true},
        {"two bytes, the least", "\xC2\x80", 0x80, 2, true},
        {"two bytes, e acute", "\xC3\xA9", 0xE9, 2, true},
        {"three bytes, the least", "\xE0\xA0\x80", 0x800, 3, true},
        {"three bytes, the degree's neighbour U+2032", "\xE2\x80\xB2", 0x2032, 3, true},
        {"U+FFFE, a character though no XML one", "\xEF\xBF\xBE", 0xFFFE, 3, true},
        {"four bytes, the least", "\xF0\x90\x80\x80", 0x10000, 4, true},
        {"four bytes, the greatest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"a lone continuation byte", "\x80", 0xFFFD, 1, false},
        {"C0, an overlong lead", "\xC0\x80", 0xFFFD, 1, false},
        {"C1, an overlong lead", "\xC1\xBF", 0xFFFD, 1, false},
        {"F5, beyond U+10FFFF", "\xF5\x80\x80\x80", 0xFFFD, 1, false},
        {"FF", "\xFF", 0xFFFD, 1, false},
        {"overlong three bytes", "\xE0\x80\x80", 0xFFFD, 3, false},
        {"overlong four bytes", "\xF0\x80\x80\x80", 0xFFFD, 4, false},
        {"two bytes, the greatest", "\xDF\xBF", 0x7FF, 2, true},
        {"U+07FF overlong in three bytes", "\xE0\x9F\xBF", 0xFFFD, 3, false},
        {"U+FFFF overlong in four bytes", "\xF0\x8F\xBF\xBF", 0xFFFD, 4, false},
        {"a slash overlong in two bytes", "\xC0\xAF", 0xFFFD, 1, false},
        {"a surrogate", "\xED\xA0\x80", 0xFFFD, 3, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4, false},
        {"cut short by the end", "\xE2\x82", 0xFFFD, 2, false},
        {"cut short by ASCII after the lead", "\xE2(\xA1", 0xFFFD, 1, false},
        {"cut short by ASCII after one continuation", "\xE2\x82(", 0xFFFD, 2, false},
        {"a lead where a continuation belongs", "\xC3\xC3\xA9", 0xFFFD, 1, false},
    };
    for (const Case& c : cases) {
        const Utf8Step step = decodeUtf8At(c.bytes, 0);
        EXPECT_EQ(step.codePoint, c.codePoint) << c.what;
        EXPECT_EQ(step.length, c.length) << c.what;
        EXPECT_EQ(step.valid, c.valid) << c.what;
    }
}

TEST(Utf8Decoder, WholeTextsInTheWideFormAndBack) {
    struct Case {
        std::string_view bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"", L""},
        {"TYC 9502-209-1", L"TYC 9502-209-1"},
        {"\xC3\x89toile \xC3\xB1", L"\u00C9toile \u00F1"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},  // a surrogate pair where wchar_t has 16 bits
        {"\xDF\xBF|\xE0\xA0\x80|\xEF\xBF\xBF|\xF0\x90\x80\x80", L"\u07FF|\u0800|\uFFFF|\U00010000"},  // each length's ends
        {"a\x80" "b", L"a\uFFFDb"},
        {"\xE2\x82(", L"\uFFFD("},               // the lead and its one continuation: one replacement
        {"\xED\xA0\x80\xED\xB0\x80", L"\uFFFD\uFFFD"},  // encoded surrogates are no pair
        {"\xF0\x9F\x98", L"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromUtf8(c.bytes), c.text) << c.bytes;
        if (c.text.find(L'\uFFFD') == std::wstring::npos) {
            EXPECT_EQ(toUtf8(c.text), c.bytes);
        }
    }
}

// One row of one cell written in the format, line end included.
std::string rowText(TableFormat format, std::string_view value) {
    OutputColumn column;
    column.name = "name";
    TableWriter writer = startTable(nullptr, format, false, {column}, TableDescription{});
    writer.pending.clear();  // the header
    RowCells row;
    appendCell(row, value);
    writeRow(writer, row);
    return writer.pending;
}

TEST(TableFields, CsvAndEcsvQuoteAFieldOnlyWhenItNeedsItAndVotableEscapesIt) {
    struct Case {
        std::string_view value;
        std::string_view csv;      // RFC 4180: quoted for a comma, a quote or a line break
        std::string_view ecsv;     // quoted when empty (a null), for a blank, a quote or a leading #
        std::string_view votable;  // XML character data; an empty cell is a null
    };
    const Case cases[] = {
        {"plain", "plain\r\n", "plain\n", "<TR><TD>plain</TD></TR>\n"},
        {"", "\r\n", "\"\"\n", "<TR><TD/></TR>\n"},
        {"a,b", "\"a,b\"\r\n", "a,b\n", "<TR><TD>a,b</TD></TR>\n"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"\r\n", "\"say \"\"hi\"\"\"\n", "<TR><TD>say &quot;hi&quot;</TD></TR>\n"},
        {"two words", "two words\r\n", "\"two words\"\n", "<TR><TD>two words</TD></TR>\n"},
        {"tab\there", "tab\there\r\n", "\"tab\there\"\n", "<TR><TD>tab\there</TD></TR>\n"},
        {"#tag", "#tag\r\n", "\"#tag\"\n", "<TR><TD>#tag</TD></TR>\n"},
        {"a#b", "a#b\r\n", "a#b\n", "<TR><TD>a#b</TD></TR>\n"},
        // ecsv never gets a line break: unfitForFormat refuses it first.
        {"line\nbreak", "\"line\nbreak\"\r\n", "line\nbreak\n", "<TR><TD>line\nbreak</TD></TR>\n"},
        {"cr\rhere", "\"cr\rhere\"\r\n", "cr\rhere\n", "<TR><TD>cr&#13;here</TD></TR>\n"},
        {"<b>&</b>", "<b>&</b>\r\n", "<b>&</b>\n", "<TR><TD>&lt;b&gt;&amp;&lt;/b&gt;</TD></TR>\n"},
        {"\xC3\x89toile", "\xC3\x89toile\r\n", "\xC3\x89toile\n", "<TR><TD>\xC3\x89toile</TD></TR>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowText(TableFormat::Csv, c.value), c.csv) << c.value;
        EXPECT_EQ(rowText(TableFormat::Ecsv, c.value), c.ecsv) << c.value;
        EXPECT_EQ(rowText(TableFormat::Votable, c.value), c.votable) << c.value;
        // tsv writes every value as it is; the values it cannot carry are refused before.
        EXPECT_EQ(rowText(TableFormat::Tsv, c.value), std::string(c.value) + "\n") << c.value;
    }
}

TEST(TableFields, EcsvQuotesEachNullAmongOtherCells) {
    OutputColumn column;
    TableWriter writer = startTable(nullptr, TableFormat::Ecsv, true, {column, column, column}, TableDescription{});
    writer.pending.clear();
    RowCells row;
    appendCell(row, "1");
    appendCell(row, "");
    appendCell(row, "x y");
    writeRow(writer, row);
    EXPECT_EQ(writer.pending, "1 \"\" \"x y\"\r\n");
}

TEST(FormatFitness, EachFormatRefusesOnlyWhatItCannotCarry) {
    constexpr std::string_view kFits;
    constexpr std::string_view kTsvBreak = "holds a tab or a line break, which tsv cannot carry (--format csv can)";
    constexpr std::string_view kEcsvBreak = "holds a line break, which ecsv cannot carry (--format csv can)";
    constexpr std::string_view kControl = "holds a control character, which this format cannot carry (--format csv can)";
    constexpr std::string_view kNotUtf8 = "is not UTF-8 text, which this format needs (--format csv takes any bytes)";
    constexpr std::string_view kLineSeparator =
        "holds U+0085, U+2028 or U+2029, which astropy reads as a line break in ecsv (--format csv can carry it)";
    struct Case {
        const char* what;
        std::string_view value;
        std::string_view tsv, csv, ecsv, votable;
    };
    const Case cases[] = {
        {"plain ASCII", "rec0, south", kFits, kFits, kFits, kFits},
        {"empty", "", kFits, kFits, kFits, kFits},
        {"UTF-8 beyond ASCII", "\xC3\x89toile \xF0\x9F\x98\x80", kFits, kFits, kFits, kFits},
        {"a tab", "a\tb", kTsvBreak, kFits, kFits, kFits},
        {"a line feed", "a\nb", kTsvBreak, kFits, kEcsvBreak, kFits},
        {"a carriage return", "a\rb", kTsvBreak, kFits, kEcsvBreak, kFits},
        {"a control character", "a\x01" "b", kFits, kFits, kControl, kControl},
        {"a NUL", std::string_view("a\0b", 3), kFits, kFits, kControl, kControl},
        {"DEL", "a\x7F" "b", kFits, kFits, kFits, kControl},
        {"a lone continuation byte", "a\x80", kFits, kFits, kNotUtf8, kNotUtf8},
        {"an overlong form", "\xC0\xAF", kFits, kFits, kNotUtf8, kNotUtf8},
        {"an encoded surrogate", "\xED\xA0\x80", kFits, kFits, kNotUtf8, kNotUtf8},
        {"a sequence cut short", "ok\xE2\x82", kFits, kFits, kNotUtf8, kNotUtf8},
        {"U+FFFE", "\xEF\xBF\xBE", kFits, kFits, kNotUtf8, kNotUtf8},
        {"U+FFFF", "\xEF\xBF\xBF", kFits, kFits, kNotUtf8, kNotUtf8},
        {"U+FFFD itself", "\xEF\xBF\xBD", kFits, kFits, kFits, kFits},
        {"a line break before bad bytes", "a\n\xFF", kTsvBreak, kFits, kEcsvBreak, kNotUtf8},
        {"U+2028", "a\xE2\x80\xA8" "b", kFits, kFits, kLineSeparator, kFits},
        {"U+2029", "a\xE2\x80\xA9" "b", kFits, kFits, kLineSeparator, kFits},
        {"U+0085", "a\xC2\x85" "b", kFits, kFits, kLineSeparator, kFits},
        {"U+0080, a C1 control astropy reads in a value", "a\xC2\x80" "b", kFits, kFits, kFits, kFits},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unfitForFormat(c.value, TableFormat::Tsv), c.tsv) << c.what;
        EXPECT_EQ(unfitForFormat(c.value, TableFormat::Csv), c.csv) << c.what;
        EXPECT_EQ(unfitForFormat(c.value, TableFormat::Ecsv), c.ecsv) << c.what;
        EXPECT_EQ(unfitForFormat(c.value, TableFormat::Votable), c.votable) << c.what;
    }
}

TEST(FormatFitness, EcsvAndVotableNamesAreWhatAstropyReadsBack) {
    constexpr std::string_view kFits;
    constexpr std::string_view kEmpty = "is empty, which this format cannot carry (--format csv can)";
    constexpr std::string_view kBlanks = "has blanks around it, which this format cannot carry (--format csv can)";
    constexpr std::string_view kControl =
        "holds DEL, a C1 control or a line separator, which this format cannot carry in a name (--format csv can)";
    struct Case {
        std::string_view name;
        std::string_view ecsvAndVotable;
    };
    const Case cases[] = {
        {"name", kFits},          {"two words", kFits},       {"back\\slash", kFits},    {"#1", kFits},
        {"qu\"ote", kFits},       {"\xC3\x89toile", kFits},  {"", kEmpty},              {" name", kBlanks},
        {"name\t", kBlanks},      {"a\x7F" "b", kControl},   {"a\xC2\x80" "b", kControl}, {"a\xC2\x9F" "b", kControl},
        {"a\xC2\x85" "b", kControl}, {"a\xE2\x80\xA8" "b", kControl}, {"a\xE2\x80\xA9" "b", kControl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unfitNameForFormat(c.name, TableFormat::Ecsv), c.ecsvAndVotable) << c.name;
        EXPECT_EQ(unfitNameForFormat(c.name, TableFormat::Votable), c.ecsvAndVotable) << c.name;
        EXPECT_EQ(unfitNameForFormat(c.name, TableFormat::Csv), "") << c.name;  // csv carries any name
    }
}

TEST(MessageBytes, ControlsSeparatorsAndBadBytesAreEscaped) {
    struct Case {
        std::string_view bytes;
        std::string_view shown;
    };
    const Case cases[] = {
        {"RA 03:61:00", "RA 03:61:00"},
        {"24\xC2\xB0" "06\xE2\x80\xB2", "24\xC2\xB0" "06\xE2\x80\xB2"},  // degrees and minutes signs as they are
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        {"\x1B[31mred", "\\x1B[31mred"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"a\x7F" "b\xC2\x85" "c", "a\\x7Fb\\xC2\\x85c"},
        {"a\xE2\x80\xA8" "b", "a\\xE2\\x80\\xA8b"},
        {"a\xFF" "b\xC0\xAF", "a\\xFFb\\xC0\\xAF"},
        {"cut\xE2\x82", "cut\\xE2\\x82"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapedForMessage(c.bytes), c.shown) << c.shown;
}

TEST(TargetTables, ReadOrRefusedAtTheirLine) {
    struct Case {
        const char* what;
        std::string_view text;
        std::vector<double> raDeg, decDeg;  // the rows read
        uint64_t line = 0;                  // or the problem: its line, column and reason
        std::string column, reason;
    };
    const std::string kCrAlone = "the lines end in CR alone (as on the classic Mac OS); only LF or CR LF line ends are read";
    const Case cases[] = {
        {"the bounds of RA and Dec", "ra,dec\n360,90\n0,-90\n", {360, 0}, {90, -90}, 0, "", ""},
        {"a last line ending in CR alone, read like CR LF", "ra,dec\r\n1,2\r", {1}, {2}, 0, "", ""},
        {"a lone CR in a quoted value", "name,ra,dec\n\"a\rb\",1,2\n", {1}, {2}, 0, "", ""},
        {"a bad line after a quoted field over two lines", "name,ra,dec\n\"two\nlines\",1,2\nx,1,95\n", {}, {}, 4,
         "dec", "Dec 95 lies outside [-90, 90]"},
        {"CR-only line ends in CSV", "ra,dec\r1,2\r3,4\r", {}, {}, 1, "", kCrAlone},
        {"CR-only line ends in TSV", "ra\tdec\r1\t2\r", {}, {}, 1, "", kCrAlone},
        {"CR-only line ends in ECSV", "# %ECSV 1.0\r# ---\r# datatype:\r# - {name: ra, datatype: float64}\r", {}, {}, 1, "",
         kCrAlone},
        {"sexagesimal columns", "ra,dec\n03:47:00,+24 07 12\n3h47m,24d07m12s\n", {56.75, 56.75}, {24.12, 24.12}, 0, "", ""},
        {"a decimal value in a sexagesimal column", "ra,dec\n03:47:00,+24:07:12\n56.75,+24:07:12\n", {}, {}, 3, "ra",
         "\"56.75\" is in decimal degrees where the column's first value is sexagesimal"},
        {"a sexagesimal value in a decimal column", "ra,dec\n56.75,24.12\n56.75,+24:07:12\n", {}, {}, 3, "dec",
         "\"+24:07:12\" is sexagesimal where the column's first value is in decimal degrees"},
        {"split CDS columns", "RAh,RAm,RAs,DE-,DEd,DEm,DEs\n3,47,0,+,24,7,12\n0,0,0,-,90,0,0\n", {56.75, 0}, {24.12, -90}, 0, "", ""},
        {"ECSV, space-delimited", "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: ra, datatype: float64}\n"
                                  "# - {name: dec, datatype: string}\nra dec\n# a comment\n56.75 \"+24 07 12\"\n",
         {56.75}, {24.12}, 0, "", ""},
    };
    for (const Case& c : cases) {
        TableProblem problem;
        const std::optional<TargetTable> table = readTargetTable(c.text, std::nullopt, std::nullopt, problem);
        if (c.line == 0) {
            ASSERT_TRUE(table.has_value()) << c.what << ": " << problem.line << ": " << problem.reason;
            EXPECT_EQ(table->rows.raDeg, c.raDeg) << c.what;
            EXPECT_EQ(table->rows.decDeg, c.decDeg) << c.what;
        } else {
            EXPECT_FALSE(table.has_value()) << c.what;
            EXPECT_EQ(problem.line, c.line) << c.what;
            EXPECT_EQ(problem.column, c.column) << c.what;
            EXPECT_EQ(problem.reason, c.reason) << c.what;
        }
    }
}

// A long window of records, as readTargetRowsPart reads it in pieces at once (one a thread,
// MALVORAN_THREADS of them): the rows, their starts, the first problem and its line, and where
// the scan is left are those of one reader over the whole, wherever the cuts fall. The tables
// are over 1 MB, as such windows are.
TEST(TargetTables, AWindowReadInPiecesGivesWhatOneReaderGives) {
    constexpr size_t kRows = 100'000;  // some 4.5 MB: room for eight pieces
    // Row i, with `name` in its name field (written as is, so quoted or not).
    auto row = [](size_t i, std::string_view name) {
        char ra[24], dec[24];
        *std::to_chars(ra, ra + sizeof ra - 1, static_cast<double>(i % 3600) / 10).ptr = '\0';
        *std::to_chars(dec, dec + sizeof dec - 1, static_cast<double>(i % 1790) / 10 - 89.5).ptr = '\0';
        return std::to_string(i) + "," + std::string(name) + "," + ra + "," + dec + "\n";
    };
    auto quotedName = [](size_t i) { return "\"Field " + std::to_string(i % 97) + ", star \"\"" + std::to_string(i) + "\"\"\""; };
    // LongQuotedField: a quoted field so long that several pieces' cuts would fall inside it.
    enum class Middle { Row, QuotedLineBreaks, EmptyLines, LongQuotedField };
    struct Case {
        const char* what;
        size_t strayAt;            // a row whose unquoted name holds a quote, or kRows for none
        Middle middle;             // what the middle of the text falls inside
        std::string badDec;        // the Dec of the row three quarters in, when not empty
        bool cutLastRecord;        // the window ends inside a quoted field, more text following
        const char* tail;          // after the rows, with maxRows the number of rows (when not empty)
    };
    const Case cases[] = {
        {"quotes balanced", kRows, Middle::Row, "", false, ""},
        {"a quoted line break where the halves would meet", kRows, Middle::QuotedLineBreaks, "", false, ""},
        {"empty lines where the halves would meet", kRows, Middle::EmptyLines, "", false, ""},
        {"a quoted field over several cuts", kRows, Middle::LongQuotedField, "", false, ""},
        {"a quoted field over several cuts, then a problem", kRows, Middle::LongQuotedField, "95", false, ""},
        {"a stray quote before the middle and a quoted line break after it", 100, Middle::QuotedLineBreaks, "", false, ""},
        {"a problem in the second half, on its line", kRows, Middle::QuotedLineBreaks, "95", false, ""},
        {"a stray quote and a problem after the middle", 100, Middle::QuotedLineBreaks, "x", false, ""},
        {"a record cut by the window's end", kRows, Middle::QuotedLineBreaks, "", true, ""},
        {"maxRows rows, then empty lines", kRows, Middle::Row, "", false, "\n\r\n\n"},
        {"maxRows rows, then a bad line that is not read", kRows, Middle::Row, "", false, "1,x,2,95"},
    };
    // So many line breaks in the middle, in a quoted name or as empty lines, that the middle of
    // the text falls among them.
    constexpr size_t kBreaks = 1 << 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t breaks = c.middle == Middle::LongQuotedField ? 12 * kBreaks : kBreaks;
        const uint64_t extraLines = c.middle == Middle::Row ? 0 : breaks;
        std::vector<std::string> lines;
        for (size_t i = 0; i < kRows; ++i) {
            lines.push_back(row(i, i == c.strayAt ? "x\"y" : quotedName(i)));
        }
        if (c.middle == Middle::QuotedLineBreaks || c.middle == Middle::LongQuotedField) {
            std::string name = "\"";
            for (size_t k = 0; k < breaks; ++k) name += "x\n";
            lines[kRows / 2] = row(kRows / 2, name + "\"");
        }
        if (c.middle == Middle::EmptyLines) lines[kRows / 2] += std::string(kBreaks, '\n');
        if (!c.badDec.empty()) {
            std::string& bad = lines[kRows * 3 / 4];
            bad = bad.substr(0, bad.rfind(',') + 1) + c.badDec + "\n";
        }
        const std::string header = "id,name,ra,dec\n";
        std::string text = header;
        for (const std::string& line : lines) text += line;
        const std::string_view tail = c.tail;
        text += tail;
        std::string complete = text;  // the text one reader reads whole
        size_t cutRecord = text.size();
        if (c.cutLastRecord) {
            text += "99,\"cut here, and\nto be continued";
            complete += "99,\"cut here, and\nto be continued\",1,2\n";
        }
        ASSERT_GT(text.size(), size_t{1} << 20);
        if (c.middle == Middle::QuotedLineBreaks) {
            // The first line end after the middle lies inside a quoted field.
            const std::string_view body = std::string_view(text).substr(header.size());
            const std::string_view before = body.substr(0, body.find('\n', body.size() / 2));
            const size_t quotes = static_cast<size_t>(std::count(before.begin(), before.end(), '"'));
            ASSERT_EQ((quotes - (c.strayAt < kRows ? 1 : 0)) % 2, 1u);
        }

        TableProblem problem, oneProblem;
        const std::optional<TableLayout> layout = readTableLayout(text, std::nullopt, std::nullopt, problem);
        ASSERT_TRUE(layout.has_value());
        // One reader: readTargetRows reads a table with quotes whole.
        std::optional<TargetRows> one = readTargetRows(complete.substr(0, complete.size() - tail.size()), *layout, oneProblem);
        TableScan scan = scanOfLayout(*layout, text, layout->bodyStart, layout->bodyLine);
        // Room for every line, so that the window is read in pieces; with a tail, the rows alone.
        const size_t maxRows = tail.empty() ? kRows + extraLines + 10 : kRows;
        const std::optional<TargetRows> pieces = readTargetRowsPart(text, *layout, scan, maxRows, problem, c.cutLastRecord);
        ASSERT_EQ(pieces.has_value(), one.has_value());
        if (!one) {
            EXPECT_EQ(problem.line, oneProblem.line);
            EXPECT_EQ(problem.line, 2 + kRows * 3 / 4 + extraLines);
            EXPECT_EQ(problem.column, oneProblem.column);
            EXPECT_EQ(problem.reason, oneProblem.reason);
            continue;
        }
        if (c.cutLastRecord) {
            // The cut record is left for the next window: the scan waits at its start.
            one->rowStart.pop_back();
            one->raDeg.pop_back();
            one->decDeg.pop_back();
            EXPECT_EQ(scan.at, cutRecord);
            EXPECT_EQ(scan.line, 2 + kRows + extraLines);
        } else {
            // All rows read, the scan at the end; with maxRows of them, right after the last.
            EXPECT_EQ(scan.at, text.size() - tail.size());
        }
        EXPECT_EQ(pieces->rowStart, one->rowStart);
        EXPECT_EQ(pieces->raDeg, one->raDeg);
        EXPECT_EQ(pieces->decDeg, one->decDeg);
        EXPECT_EQ(pieces->recordOverLines, one->recordOverLines);
    }
}

}  // namespace

// A quoted CSV field's value: the text between its quotes with each doubled quote made one,
// wherever the quotes stand; an unquoted field is its text.
TEST(TableFields, AQuotedFieldsValueHasEachDoubledQuoteOnce) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\"\"", ""},           {"\"\"\"\"", "\""},        {"\"a\"\"b\"", "a\"b"},
        {"\"x\"\"\"", "x\""},   {"\"\"\"y\"", "\"y"},      {"\"a,b\"", "a,b"},
        {"\"\"\"\"\"\"\"\"", "\"\"\""}, {"\"Field 3, star \"\"7\"\"\"", "Field 3, star \"7\""},
        {"\"two\nlines\"", "two\nlines"}, {"plain \"as is\"", "plain \"as is\""},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(std::string(text));
        const std::string record = std::string(text) + ",1\n";
        TableScan scan{record, ','};
        std::vector<TableField> fields;
        uint64_t line = 0;
        ASSERT_EQ(readTableRecord(scan, fields, line), RecordStatus::Read);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fieldValue(fields[0]), value);
        std::string appended = "before:";
        appendFieldValue(appended, fields[0]);
        EXPECT_EQ(appended, "before:" + std::string(value));
    }
}
