// The rows of id --batch's output: each query's line as given, then its star's cells, one row
// per star.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "catalog/supplement.h"
#include "search/identifier_lookup.h"
#include "table/short_pieces.h"
#include "table/table_output.h"

// The rows of a batch's queries: the query's cell, then its star's, one row for each star, or
// with keepUnmatched one row with empty star cells for a query no star carries. Each row's star
// cells are composed in a buffer of their own, then appended whole.
struct BatchRows {
    std::span<const std::string_view> queryLines;  // each query's line as given, without its line end
    const BatchAnswers& main;
    const BatchAnswers* supplementAnswers;  // with --supplement, else nullptr
    const Supplement* supplement;           // the same
    bool keepUnmatched;
    TableFormat format;
    RowPieces pieces;
    ShortRowPieces shortPieces;  // the pieces' own, as short pieces
    std::string emptyStarCells;  // the star's cells of a query no star carries, and the row's end
};

// The rows of the queries of queryLines, answered in main and, with the supplement, in
// supplementAnswers, in the format.
BatchRows batchRows(std::span<const std::string_view> queryLines, const BatchAnswers& main,
                    const BatchAnswers* supplementAnswers, const Supplement* supplement, bool keepUnmatched,
                    TableFormat format, bool crlf);

// The rows of queries first to end appended to out's pending text, which is written as it
// fills a chunk unless out collects it.
void writeBatchRows(const BatchRows& rows, TableWriter& out, size_t first, size_t end);
