// Tables of targets in CSV, TSV or ECSV text: the header, the records (RFC 4180 quoting in CSV,
// astropy's in ECSV; CR LF or LF line ends), the columns that hold RA and Dec (in decimal
// degrees, sexagesimal, or split in the CDS style), and every value of those checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "query/split_coordinates.h"

// One field of a record. A quoted field's raw text lies between its quotes, with any quote in
// it still doubled.
struct TableField {
    std::string_view raw;
    bool quoted = false;
};

// The value of a field as read: the raw text, with doubled quotes made single when quoted.
void appendFieldValue(std::string& out, const TableField& field);
std::string fieldValue(const TableField& field);

// How the records of a table are written: CSV or TSV, or the data of an ECSV table.
enum class TableSyntax : uint8_t { Delimited, Ecsv };

// A cursor over the records of a table's text (the byte-order mark already removed).
struct TableScan {
    std::string_view text;
    char delimiter = ',';  // ',' for CSV, '\t' for TSV (which has no quoting); ' ' or ',' in ECSV
    size_t at = 0;         // where the next record starts
    uint64_t line = 1;     // the line number at `at`
    TableSyntax syntax = TableSyntax::Delimited;
};

enum class RecordStatus : uint8_t {
    Read,           // a record was read
    End,            // no record left
    UnclosedQuote,  // a quoted field runs to the end of the text
    TextAfterQuote  // a closing quote is followed by something other than a delimiter or line end
};

// Reads the next record into fields (cleared first) and sets recordLine to the line it starts
// on; lines that hold nothing are passed over, and in ECSV comment lines too (the fields are
// then split as table/ecsv_records.h says, blanks around values dropped). On a problem, fields holds the fields read
// before the one at fault.
RecordStatus readTableRecord(TableScan& scan, std::vector<TableField>& fields, uint64_t& recordLine);

// The delimiter a table's header line shows: a tab makes it TSV, anything else CSV.
char delimiterOfHeader(std::string_view text);

// The header line of a table text: its first line that is not blank, without the line end.
std::string_view headerLine(std::string_view text);

// The names RA and Dec columns usually have, compared without regard to case.
extern const std::string_view kRaColumnNames[6];
extern const std::string_view kDecColumnNames[10];

// The column a name picks: the one named so exactly (blanks around names ignored), else the
// one named so in another case, if only one is. Nothing when none, or several, are.
std::optional<size_t> columnNamed(std::span<const std::string> names, std::string_view wanted);

// The columns whose name, blanks ignored, is one of the usual names in any case.
std::vector<size_t> columnsWithUsualNames(std::span<const std::string> names, std::span<const std::string_view> usual);

// A problem of the input: with a line, "line: column NAME: reason"; without one (a problem of
// the columns as a whole), a usage error.
struct TableProblem {
    uint64_t line = 0;  // 0 for a problem of the header
    std::string column;
    std::string reason;
};

// How a table of targets is laid out: its syntax and delimiter, its header, the columns of RA
// and Dec, and where the rows begin.
struct TableLayout {
    TableSyntax syntax = TableSyntax::Delimited;
    char delimiter = ',';
    std::vector<std::string> names;  // the header's names, as read (in ECSV, its column names)
    uint64_t headerLine = 1;         // the line the header (in ECSV, the line of names) stands on
    size_t raColumn = 0, decColumn = 0;
    // Each column's values are decimal degrees or sexagesimal, as the first row's value is.
    bool raSexagesimal = false, decSexagesimal = false;
    // The position in split CDS columns instead of raColumn and decColumn.
    std::optional<SplitCoordinateColumns> split;
    size_t bodyStart = 0;            // where the first record after the header starts
    uint64_t bodyLine = 1;           // and its line number
};

// A cursor over the records of the table from `at`, whose line is `line`.
TableScan scanOfLayout(const TableLayout& layout, std::string_view text, size_t at = 0, uint64_t line = 1);

// The header as a message shows it: the line of names (in ECSV, the one after the YAML block).
std::string_view shownHeaderLine(std::string_view text);

// The checked rows of a table of targets: where each starts in the text, and its position.
struct TargetRows {
    std::vector<size_t> rowStart;
    std::vector<double> raDeg, decDeg;
    bool recordOverLines = false;  // some record runs over more than one line (a quoted line break)

    size_t size() const { return rowStart.size(); }
};

struct TargetTable {
    TableLayout layout;
    TargetRows rows;
};

// Reads the header (of an ECSV table when the text starts as one) and picks the RA and Dec
// columns: by name when raName and decName are given, otherwise each the one column with a
// usual name; when neither has one, the split CDS columns (RAh RAm RAs DE- DEd DEm DEs) if the
// table has them. The layout, or the problem (a usage error, on line 0, for the columns).
std::optional<TableLayout> readTableLayout(std::string_view text, std::optional<std::string_view> raName,
                                           std::optional<std::string_view> decName, TableProblem& problem);

// Reads and checks every row after the header: as many fields as the header, RA a number in
// [0, 360], Dec one in [-90, 90], or sexagesimal angles (query/sexagesimal.h) in a column whose
// first value is one, and the other kind nowhere in that column. The rows, or the first problem.
std::optional<TargetRows> readTargetRows(std::string_view text, const TableLayout& layout, TableProblem& problem);

// The same for a part of the rows: at most maxRows of them from scan's place (a record's start,
// the body's at first), scan left after the last one read, at the text's end once the result
// holds fewer than maxRows. rowStart counts from the start of text, as with the whole table.
// With moreTextFollows (the text is a window of a longer input, cut after a line end), a record
// whose quoted field runs past the text's end is left unread: scan stays at its start.
std::optional<TargetRows> readTargetRowsPart(std::string_view text, const TableLayout& layout, TableScan& scan,
                                             size_t maxRows, TableProblem& problem, bool moreTextFollows = false);

// The layout, then the rows: the whole table, or the first problem.
std::optional<TargetTable> readTargetTable(std::string_view text, std::optional<std::string_view> raName,
                                           std::optional<std::string_view> decName, TableProblem& problem);
