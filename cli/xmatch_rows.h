// The rows of xmatch's output: each target's own columns, read again from its text, then its
// star's, one row per pair.
#pragma once

#include <optional>
#include <string>

#include "cli/progress_bar.h"
#include "present/result_columns.h"
#include "search/cross_match.h"
#include "search/supplement_join.h"
#include "table/table_output.h"
#include "table/table_reader.h"

struct Supplement;

// The star's columns after the target's, in this order; the separation follows them, in
// arcseconds (the cone search's column is in arcminutes), and at another epoch the star's
// carried position, with the decimals of the catalogue's own.
constexpr ResultColumn kStarColumns[] = {ResultColumn::Tyc, ResultColumn::Hip,  ResultColumn::Ra,
                                         ResultColumn::Dec, ResultColumn::Bt,   ResultColumn::Vt,
                                         ResultColumn::PmRa, ResultColumn::PmDec};
constexpr size_t kStarCells = std::size(kStarColumns) + 1;
constexpr int kSeparationArcsecDecimals = 4;
constexpr int kEpochPositionDecimals = columnFacts(ResultColumn::Ra).exportDecimals;

struct XmatchOptions {
    CrossMatchSettings settings;
    double epochYear = 2000;  // the Julian epoch the stars are carried to, with settings.atEpoch
    bool keepUnmatched = false;
    TableFormat format = TableFormat::Tsv;
    bool crlf = false;
    bool supplement = false;  // Supplement 1's stars too, and the two columns that say so
    std::optional<std::string> raName, decName;
};

// What the rows are made of; with the supplement, its pairs are among the matched ones.
struct RowSource {
    const TargetTable& table;
    std::string_view text;
    const CrossMatchResult& matched;
    const XmatchOptions& o;
    const JoinedCrossMatch* joined = nullptr;  // set with --supplement: whose each pair is
    const Supplement* supplement = nullptr;
    uint64_t rowsBefore = 0, rowsInAll = 0;   // the part's place in the whole list, for the bar
};

// The rows of the source's targets in target order, the progress shown on bar.
void writeAllRows(TableWriter& writer, const RowSource& source, ProgressBar& bar);
