// The rows of id --batch's output, each row's star cells composed in a buffer of their own.
#include "cli/batch_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/supplement_rows.h"
#include "present/result_columns.h"
#include "present/value_format.h"
#include "search/supplement_join.h"

namespace {

// The star's cells of one row and the row's end, at most: each value quoted or escaped (six
// bytes at most for one), between its pieces, and the bytes a short piece's copy writes past it.
constexpr size_t kStarCellsRoom = (kResultColumnCount + 2) * (6 * kExportValueRoom + 32) + 32;

// How many queries ahead of its use a query's first record is asked for.
constexpr size_t kQueriesAhead = 8;

// A cell after its separator: the value `write` puts at the place it is given, between the
// cell's pieces, quoted or escaped where the format needs it, or the empty cell when it puts
// nothing. `cell` is room for a value quoted or escaped.
template <class Write>
char* putCell(const BatchRows& rows, char* at, std::string& cell, Write&& write) {
    at = put(at, rows.shortPieces.separator);
    char* const value = put(at, rows.shortPieces.cellStart);
    char* const valueEnd = write(value);
    if (valueEnd == value) return put(at, rows.shortPieces.emptyCell);
    const std::string_view text(value, static_cast<size_t>(valueEnd - value));
    if (standsAsIs(text, rows.format)) return put(valueEnd, rows.shortPieces.cellEnd);
    cell.clear();
    appendCellText(cell, text, rows.format);
    std::memcpy(at, cell.data(), cell.size());
    return at + cell.size();
}

// The star's cells of a row and the row's end at `at`; the end of them.
char* putStarCells(const BatchRows& rows, char* at, const BatchRecord& r, StarSource source, std::string& cell) {
    for (const ResultColumnFacts& facts : kResultColumns)
        at = putCell(rows, at, cell, [&](char* to) { return writeExportValue(to, r.star, facts.column); });
    if (rows.supplement != nullptr) {
        const std::string_view catalogue = source == StarSource::Main ? "main" : "suppl1";
        at = putCell(rows, at, cell, [&](char* to) {
            std::memcpy(to, catalogue.data(), catalogue.size());
            return to + catalogue.size();
        });
        const float hpMag = hpOfSource(rows.supplement, source, r.record);
        at = putCell(rows, at, cell, [&](char* to) {
            return writeExportNumber(to, hpMag, columnFacts(ResultColumn::HpMag).exportDecimals);
        });
    }
    return put(at, rows.shortPieces.rowEnd);
}

}  // namespace

BatchRows batchRows(std::span<const std::string_view> queryLines, const BatchAnswers& main,
                    const BatchAnswers* supplementAnswers, const Supplement* supplement, bool keepUnmatched,
                    TableFormat format, bool crlf) {
    const RowPieces pieces = rowPiecesOf(format, crlf);
    BatchRows rows{queryLines,
                   main,
                   supplementAnswers,
                   supplement,
                   keepUnmatched,
                   format,
                   pieces,
                   shortRowPieces(pieces),
                   {}};
    for (size_t k = 0; k < kResultColumnCount + (supplement ? 2 : 0); ++k) {
        rows.emptyStarCells += pieces.separator;
        appendCellText(rows.emptyStarCells, {}, format);
    }
    rows.emptyStarCells += pieces.rowEnd;
    return rows;
}

void writeBatchRows(const BatchRows& rows, TableWriter& out, size_t first, size_t end) {
    std::string queryCell;
    std::string cell;
    std::vector<const BatchRecord*> mainList, supplementList;
    std::vector<char> starCells(kStarCellsRoom);
    for (size_t q = first; q < end; ++q) {
        // The records lie in the pass's lists in record order, not in query order: each is
        // asked for a few queries ahead, so that its reading does not wait on memory.
        prefetchRecordsOf(rows.main, q + kQueriesAhead);
        const std::span<const BatchRecord* const> mainRecords = recordsOf(rows.main, q, mainList);
        const std::span<const BatchRecord* const> supplementRecords =
            rows.supplementAnswers != nullptr ? recordsOf(*rows.supplementAnswers, q, supplementList)
                                              : std::span<const BatchRecord* const>{};
        if (mainRecords.empty() && supplementRecords.empty() && !rows.keepUnmatched) continue;
        queryCell = rows.pieces.rowStart;
        appendCellText(queryCell, rows.queryLines[q], rows.format);
        std::string& text = out.pending;
        if (mainRecords.empty() && supplementRecords.empty()) {
            text += queryCell;
            text += rows.emptyStarCells;
        }
        auto appendRow = [&](const BatchRecord& r, StarSource source) {
            text += queryCell;
            text.append(starCells.data(), putStarCells(rows, starCells.data(), r, source, cell));
        };
        for (const BatchRecord* r : mainRecords) appendRow(*r, StarSource::Main);
        for (const BatchRecord* r : supplementRecords) appendRow(*r, StarSource::Supplement);
        writeFullChunk(out);
    }
}
