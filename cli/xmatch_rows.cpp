// Writing xmatch's rows: for a long list two threads prepare slices of them in turn, written in
// order as each is ready.
#include "cli/xmatch_rows.h"

#include <algorithm>
#include <cstring>

#include "catalog/cell_geometry.h"
#include "catalog/supplement.h"
#include "cli/supplement_rows.h"
#include "present/value_format.h"
#include "search/proper_motion.h"
#include "search/run_on_threads.h"
#include "table/input_window.h"
#include "table/short_pieces.h"
#include "table/slices_in_order.h"

namespace {

// The place in the pair order of the first pair of a target at or after `target`.
size_t firstPairFrom(const CrossMatchResult& matched, size_t target) {
    const auto at = std::lower_bound(matched.order.begin(), matched.order.end(), target,
                                     [&](PairPlace place, size_t t) {
                                         return matched.lists[place.list][place.index].target < t;
                                     });
    return static_cast<size_t>(at - matched.order.begin());
}

// The pairs lie in the matching threads' lists in no order of targets, so reading them in target
// order waits on memory at every pair: each is asked for this many pairs ahead.
constexpr size_t kPairsAhead = 8;

// The pair's bytes, for the prefetch: a function of its own that only prefetched would count as
// one without effect, and its calls would be dropped.
const char* pairBytes(const CrossMatchResult& matched, size_t place) {
    return reinterpret_cast<const char*>(&matched[std::min(place, matched.size() - 1)]);
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// What rows are made of besides their values, and the text reused from row to row.
struct RowComposer {
    TableFormat format;
    RowPieces pieces;
    ShortRowPieces shortPieces;
    std::string targetCells;  // the row's start and the target's own cells
    std::string value;        // a field's value unquoted
    std::string cell;         // a star's cell that must be quoted or escaped
};

RowComposer rowComposer(TableFormat format, bool crlf) {
    const RowPieces pieces = rowPiecesOf(format, crlf);
    return RowComposer{format,
                       pieces,
                       shortRowPieces(pieces),
                       {},
                       {},
                       {}};
}

// The cell of a field read from the target's text, the value unquoted only where it must be.
void appendFieldCell(RowComposer& c, const TableField& field) {
    const std::string_view raw = field.raw;
    if (!field.quoted || raw.find('"') == std::string_view::npos) {
        appendCellText(c.targetCells, raw, c.format);
        return;
    }
    if (c.format == TableFormat::Csv || c.format == TableFormat::Ecsv) {
        // A value with a quote, which these formats quote with the quotes doubled, as the raw
        // text already has them.
        c.targetCells += '"';
        c.targetCells += raw;
        c.targetCells += '"';
        return;
    }
    if (c.format == TableFormat::Tsv) {  // which takes any value as it is
        appendFieldValue(c.targetCells, field);
        return;
    }
    c.value.clear();
    appendFieldValue(c.value, field);
    appendCellText(c.targetCells, c.value, c.format);
}

void composeTargetCells(RowComposer& c, const std::vector<TableField>& fields) {
    c.targetCells = c.pieces.rowStart;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) c.targetCells += c.pieces.separator;
        appendFieldCell(c, fields[i]);
    }
}

// Room for the star's cells of a row and the row's end: at most kStarCells + 4 values of at most
// kExportValueRoom bytes each, in pieces of a few bytes (the values quoted or escaped are short
// text only: TYC and the catalogue's name), and the bytes a short piece's copy writes past it.
constexpr size_t kStarCellsRoom = (kStarCells + 4) * (kExportValueRoom + 16) + 32;

// Whether a star's value may need quoting or escaping: text may; a number never does.
enum class CellText : bool { Number, Text };

// A star's cell after its separator: the value `write` puts at the place it is given, between
// the cell's pieces, or the empty cell when it puts nothing.
template <class Write>
char* putValueCell(char* at, RowComposer& c, CellText kind, Write&& write) {
    // Each piece and value written after the one before it, over the bytes a copy left past it.
    at = put(at, c.shortPieces.separator);
    char* const value = put(at, c.shortPieces.cellStart);
    char* const valueEnd = write(value);
    if (valueEnd == value) return put(at, c.shortPieces.emptyCell);
    const std::string_view text(value, static_cast<size_t>(valueEnd - value));
    if (kind == CellText::Number || standsAsIs(text, c.format)) return put(valueEnd, c.shortPieces.cellEnd);
    c.cell.clear();
    appendCellText(c.cell, text, c.format);
    return put(at, std::string_view(c.cell));
}

// The star's cells of a pair and the row's end, at `at`: its values, the separation in
// arcseconds, at another epoch its carried position and, with the supplement, the star's
// catalogue and Hp.
char* putPairCells(char* at, RowComposer& c, const RowSource& source, size_t pairPlace) {
    const TargetMatch& pair = source.matched[pairPlace];
    const StarRecord& record = pair.star;
    for (ResultColumn column : kStarColumns) {
        const CellText kind = column == ResultColumn::Tyc ? CellText::Text : CellText::Number;
        at = putValueCell(at, c, kind, [&](char* to) { return writeExportValue(to, record, column); });
    }
    at = putValueCell(at, c, CellText::Number, [&](char* to) {
        return writeExportNumber(to, pair.match.separation * 60, kSeparationArcsecDecimals);
    });
    if (source.o.settings.atEpoch) {
        const SkyPosition carried =
            positionAtEpoch(raDeg(record), decDeg(record), record.pmRa, record.pmDec, source.o.settings.years);
        at = putValueCell(at, c, CellText::Number,
                          [&](char* to) { return writeExportNumber(to, carried.raDeg, kEpochPositionDecimals); });
        at = putValueCell(at, c, CellText::Number,
                          [&](char* to) { return writeExportNumber(to, carried.decDeg, kEpochPositionDecimals); });
    }
    if (source.joined != nullptr) {
        const StarSource from = source.joined->sourceOf(pairPlace);
        const std::string_view catalogue = from == StarSource::Main ? "main" : "suppl1";
        at = putValueCell(at, c, CellText::Text, [&](char* to) { return put(to, catalogue); });
        const float hpMag = hpOfSource(source.supplement, from, pair.match.record);
        at = putValueCell(at, c, CellText::Number, [&](char* to) {
            return writeExportNumber(to, hpMag, columnFacts(ResultColumn::HpMag).exportDecimals);
        });
    }
    return put(at, c.shortPieces.rowEnd);
}

// Step five, the row writing: the rows of targets first to end, in order; each target's cells
// read again from the text, then its star's, one row per pair (or one with empty star columns).
void writeTargetRows(TableWriter& writer, const RowSource& source, size_t first, size_t end, ProgressBar* bar) {
    const TargetRows& targets = source.table.rows;
    const CrossMatchResult& matched = source.matched;
    const XmatchOptions& o = source.o;
    TableScan scan = scanOfLayout(source.table.layout, source.text);
    std::vector<TableField> fields;
    RowComposer c = rowComposer(writer.format, writer.crlf);
    // The star's columns of a target without one: empty cells, then the row's end.
    std::string emptyStarCells;
    for (size_t k = 0; k < kStarCells + (o.settings.atEpoch ? 2 : 0) + (o.supplement ? 2 : 0); ++k) {
        emptyStarCells += c.pieces.separator;
        emptyStarCells += c.pieces.emptyCell;
    }
    emptyStarCells += c.pieces.rowEnd;
    char starCells[kStarCellsRoom];
    std::string& out = writer.pending;
    uint64_t line = 0;
    const size_t pairCount = matched.size();
    size_t next = firstPairFrom(matched, first);
    for (size_t t = first; t < end; ++t) {
        const bool hasPair = next < pairCount && matched[next].target == t;
        if (!hasPair && !o.keepUnmatched) continue;
        // A mapped file cut short reads as zeros: no row is made of them.
        if (inputCutShort()) throw InputCutShort{};
        scan.at = targets.rowStart[t];
        readTableRecord(scan, fields, line);
        composeTargetCells(c, fields);
        if (inputCutShort()) throw InputCutShort{};
        if (!hasPair) {
            out += c.targetCells;
            out += emptyStarCells;
        }
        for (; next < pairCount && matched[next].target == t; ++next) {
            const char* ahead = pairBytes(matched, next + kPairsAhead);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(TargetMatch) - 1);
            out += c.targetCells;
            out.append(starCells, putPairCells(starCells, c, source, next));
        }
        writeFullChunk(writer);
        if (bar != nullptr && t % 4096 == 0) {
            // The second half of the part's share of the bar, whatever share of its rows this writer has.
            const uint64_t halfShare = targets.size() / 2;
            showProgress(*bar, "writing", source.rowsBefore + halfShare + (t - first) * halfShare / (end - first),
                         source.rowsInAll);
        }
    }
}

constexpr size_t kTargetsForTwoWriters = 20'000;

// A slice of the rows, prepared in one buffer: at most kSliceTargets targets, and no more
// than kSlicePairs pairs unless one target alone has more. One buffer more than there are
// writers is reused in turn, so the rows held in memory are at most that many slices, whatever
// the list's length; short slices keep that, and the fresh pages it takes, small with many
// writers.
constexpr size_t kSliceTargets = 8'192;
constexpr size_t kSlicePairs = 8'192;

// Where each slice of the targets ends, in order.
std::vector<size_t> sliceEnds(const CrossMatchResult& matched, size_t targetCount) {
    std::vector<size_t> ends;
    size_t first = 0, pair = 0;  // the slice's first target and its first pair
    while (first < targetCount) {
        size_t end = std::min(first + kSliceTargets, targetCount);
        size_t endPair = firstPairFrom(matched, end);
        if (endPair - pair > kSlicePairs) {
            end = std::max(first + 1, static_cast<size_t>(matched[pair + kSlicePairs].target));
            endPair = firstPairFrom(matched, end);
        }
        ends.push_back(end);
        first = end;
        pair = endPair;
    }
    return ends;
}

}  // namespace

// Step six, the writer: the rows in target order. For a long list the writers take slices in
// turn, each preparing its slice in a buffer of its own; whichever finds the next slice in
// order ready writes it, and any ready after it, while the others go on preparing.
void writeAllRows(TableWriter& writer, const RowSource& source, ProgressBar& bar) {
    const size_t targetCount = source.table.rows.size();
    if (targetCount < kTargetsForTwoWriters || sharingThreads() < 2) {
        writeTargetRows(writer, source, 0, targetCount, &bar);
        return;
    }
    const std::vector<size_t> ends = sliceEnds(source.matched, targetCount);
    const unsigned writers = static_cast<unsigned>(std::clamp<size_t>(ends.size(), 2, sharingThreads()));
    // The writing fills the second half of the part's share of the bar.
    const uint64_t halfShare = targetCount / 2;
    writeSlicesInOrder(
        writer, ends.size(), writers, writers + 1,
        [&](TableWriter& buffer, size_t slice) {
            writeTargetRows(buffer, source, slice == 0 ? 0 : ends[slice - 1], ends[slice], nullptr);
        },
        [&](size_t slice) {
            showProgress(bar, "writing", source.rowsBefore + halfShare + ends[slice] * halfShare / targetCount,
                         source.rowsInAll);
        });
}
