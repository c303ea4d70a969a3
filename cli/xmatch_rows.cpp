// Writing xmatch's rows: two threads for a long list, the second preparing its half in memory.
#include "cli/xmatch_rows.h"

#include <algorithm>
#include <thread>

#include "catalog/cell_geometry.h"
#include "catalog/supplement.h"
#include "cli/supplement_rows.h"
#include "present/value_format.h"
#include "search/large_pages.h"
#include "search/proper_motion.h"
#include "search/run_on_threads.h"
#include "table/star_columns.h"

namespace {

// The place in the pair order of the first pair of a target at or after `target`.
size_t firstPairFrom(const CrossMatchResult& matched, size_t target) {
    const auto at = std::lower_bound(matched.order.begin(), matched.order.end(), target,
                                     [&](PairPlace place, size_t t) {
                                         return matched.lists[place.list][place.index].target < t;
                                     });
    return static_cast<size_t>(at - matched.order.begin());
}

// The star's cells of a pair: its values, the separation in arcseconds and, at another epoch,
// its carried position.
void appendPairCells(RowCells& row, const TargetMatch& pair, const XmatchOptions& o) {
    const StarRecord& record = pair.star;
    for (ResultColumn column : kStarColumns) appendStarCell(row, record, column);
    appendExportNumber(row.bytes, pair.match.separation * 60, kSeparationArcsecDecimals);
    endCell(row);
    if (o.settings.atEpoch) {
        const SkyPosition at = positionAtEpoch(raDeg(record), decDeg(record), record.pmRa, record.pmDec, o.settings.years);
        appendExportNumber(row.bytes, at.raDeg, kEpochPositionDecimals);
        endCell(row);
        appendExportNumber(row.bytes, at.decDeg, kEpochPositionDecimals);
        endCell(row);
    }
}

// Step five, the row writing: the rows of targets first to end, in order; each target's cells
// read again from the text, then its star's, one row per pair (or one with empty star columns).
void writeTargetRows(TableWriter& writer, const RowSource& source, size_t first, size_t end, ProgressBar* bar) {
    const TableLayout& layout = source.table.layout;
    const TargetRows& targets = source.table.rows;
    const CrossMatchResult& matched = source.matched;
    const XmatchOptions& o = source.o;
    TableScan scan = scanOfLayout(layout, source.text);
    std::vector<TableField> fields;
    RowCells row;
    uint64_t line = 0;
    const size_t pairCount = matched.size();
    size_t next = firstPairFrom(matched, first);
    auto startRow = [&] {
        clearRow(row);
        for (const TableField& field : fields) {
            appendFieldValue(row.bytes, field);
            endCell(row);
        }
    };
    for (size_t t = first; t < end; ++t) {
        const bool hasPair = next < pairCount && matched[next].target == t;
        if (!hasPair && !o.keepUnmatched) continue;
        scan.at = targets.rowStart[t];
        readTableRecord(scan, fields, line);
        if (!hasPair) {
            startRow();
            for (size_t k = 0; k < kStarCells + (o.settings.atEpoch ? 2 : 0) + (o.supplement ? 2 : 0); ++k)
                endCell(row);
            writeRow(writer, row);
        }
        for (; next < pairCount && matched[next].target == t; ++next) {
            startRow();
            appendPairCells(row, matched[next], o);
            if (source.joined != nullptr) {
                const StarSource from = source.joined->sourceOf(next);
                appendSourceCells(row, from, hpOfSource(source.supplement, from, matched[next].match.record));
            }
            writeRow(writer, row);
        }
        if (bar != nullptr && t % 4096 == 0) {
            // The second half of the part's share of the bar, whatever share of its rows this writer has.
            const uint64_t halfShare = targets.size() / 2;
            showProgress(*bar, "writing", source.rowsBefore + halfShare + (t - first) * halfShare / (end - first),
                         source.rowsInAll);
        }
    }
}

constexpr size_t kTargetsForTwoWriters = 20'000;

}  // namespace

// Step six, the writer: the rows in target order. For a long list a second thread prepares the
// second half of the rows in memory while the first half is written.
void writeAllRows(TableWriter& writer, const RowSource& source, ProgressBar& bar) {
    const size_t targetCount = source.table.rows.size();
    if (targetCount < kTargetsForTwoWriters || std::thread::hardware_concurrency() < 2) {
        writeTargetRows(writer, source, 0, targetCount, &bar);
        return;
    }
    TableWriter secondHalf = collectingWriter(writer);
    // Room for the half's rows, reserved at once: its targets' text and the star columns.
    const size_t half = targetCount / 2;
    const size_t halfText = source.text.size() - source.table.rows.rowStart[half];
    const size_t halfPairs = source.matched.size() / 2 + 1;
    secondHalf.pending.reserve(halfText + halfPairs * 128 + (source.o.keepUnmatched ? half * 16 : 0));
    preferLargePages(secondHalf.pending.data(), secondHalf.pending.capacity());
    runBeside([&] { writeTargetRows(writer, source, 0, half, &bar); },
              [&] { writeTargetRows(secondHalf, source, half, targetCount, nullptr); });
    writeCollected(writer, secondHalf);
}
