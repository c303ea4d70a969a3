// The tables malvoran-cli writes, in the format asked for (tab-separated, CSV, ECSV or
// VOTable), written a row at a time through a buffer rather than built whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/output_file.h"
#include "present/catalogue_credit.h"
#include "present/result_columns.h"

enum class TableFormat : uint8_t { Tsv, Csv, Ecsv, Votable };

// The format named by --format's value, or nothing.
std::optional<TableFormat> tableFormatNamed(std::wstring_view name);

struct OutputColumn {
    std::string name;
    ValueType type = ValueType::Text;
    std::string_view unit;         // VOUnit text; empty for none
    std::string_view ucd;          // empty for none
    std::string description;
    bool asciiOnly = true;         // a Text column whose values are all ASCII
    std::string_view coordinates;  // the ID of the table's coordinate system it refers to, if any
};

// A coordinate system a VOTable declares, which columns refer to by its ID.
struct CoordinateSystem {
    std::string id;
    std::string epoch;  // "J2000.0"
};

struct TableDescription {
    std::string name;         // the VOTable's TABLE name
    std::string description;  // one sentence about the rows
    std::vector<CoordinateSystem> systems;
    CatalogueCredit credit = kTycho2Credit;  // the catalogue the stars come from
};

// The values of one row, cell after cell in one string; an empty cell is a null (an absent
// value), whatever its column.
struct RowCells {
    std::string bytes;
    std::vector<uint32_t> ends;  // where each cell ends in bytes
};

void clearRow(RowCells& row);
// Ends the cell being appended to row.bytes.
inline void endCell(RowCells& row) { row.ends.push_back(static_cast<uint32_t>(row.bytes.size())); }
void appendCell(RowCells& row, std::string_view value);

struct TableWriter {
    std::FILE* out;  // nullptr: the rows are kept in pending
    TableFormat format;
    bool crlf;  // line ends of tsv, ecsv and votable; csv always ends its lines in CR LF
    std::vector<OutputColumn> columns;
    std::string pending;  // text not yet written
    bool failed = false;  // a write has failed
    OutputFile* file = nullptr;  // when set, the text goes into it rather than into out
};

// Whether a text value can stand in a table of the format as it is: tsv has no room for a tab
// or a line break, ecsv none for a line break (U+0085, U+2028 and U+2029 included, which
// astropy takes for line ends), and ecsv and votable need valid UTF-8 without control
// characters other than tab (and, in votable, line breaks). Empty when it can, else what
// stands in the way.
std::string_view unfitForFormat(std::string_view value, TableFormat format);

// The same for a column's name, which ecsv and votable also need to be non-empty, without
// blanks around it, DEL, C1 controls (U+0080 to U+009F), U+2028 or U+2029: astropy reads such
// a name back changed, or not at all.
std::string_view unfitNameForFormat(std::string_view name, TableFormat format);

// Starts the table: the header of the format, with the columns' names and, in ecsv and
// votable, their types, units, UCDs and descriptions and the catalogue's citation.
TableWriter startTable(std::FILE* out, TableFormat format, bool crlf, std::vector<OutputColumn> columns,
                       const TableDescription& description);

void writeRow(TableWriter& table, const RowCells& row);

// What a row is made of besides its values, in a format: what opens it, what goes between two
// cells, what wraps a cell that has a value, what stands for a cell that has none, and what
// ends the row with its line end. For rows composed straight into a writer's pending text.
struct RowPieces {
    std::string_view rowStart, separator, cellStart, cellEnd, emptyCell, rowEnd;
};
RowPieces rowPiecesOf(TableFormat format, bool crlf);

// Whether a value that is not empty stands between cellStart and cellEnd as it is: nothing in it
// the format quotes or escapes.
bool standsAsIs(std::string_view value, TableFormat format);

// One cell as writeRow writes it, without the separator before it: the value quoted or escaped
// where the format needs it, between its pieces, or the empty cell.
void appendCellText(std::string& out, std::string_view value, TableFormat format);

// Writes the pending text once it fills a chunk (a collecting writer keeps it): for rows
// appended to pending by their own writer.
void writeFullChunk(TableWriter& table);

// A writer of rows of the same table that keeps them in memory instead of writing them, so
// that another thread can prepare a later part of the table.
TableWriter collectingWriter(const TableWriter& like);

// Writes the rows the collecting writer kept, after the table's own.
void writeCollected(TableWriter& table, const TableWriter& collected);

// Ends the table and writes what is left (a file of the writer's is left to the caller to
// commit). False when any write failed.
bool finishTable(TableWriter& table);

// Writes the rows kept so far without ending the table, for a run stopped partway. False when
// any write failed.
bool flushRows(TableWriter& table);
