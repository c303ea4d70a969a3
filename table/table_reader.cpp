// Reading CSV, TSV and ECSV tables of targets: records, fields, the RA and Dec columns and
// their values.
#include "table/table_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "query/field_text.h"
#include "query/search_query.h"
#include "query/sexagesimal.h"
#include "search/run_on_threads.h"
#include "table/ecsv_header.h"
#include "table/ecsv_records.h"
#include "table/input_window.h"

const std::string_view kRaColumnNames[6] = {"ra", "ra_deg", "raj2000", "ra_icrs", "radeg", "_raj2000"};
const std::string_view kDecColumnNames[10] = {"dec",     "dec_deg", "decj2000", "dej2000", "dec_icrs",
                                              "de_icrs", "decdeg",  "dedeg",    "_decj2000", "_dej2000"};

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The name a message gives the column of field number `index` (from 0).
std::string columnName(std::span<const std::string> names, size_t index) {
    if (index < names.size()) return names[index];
    return "#" + std::to_string(index + 1);
}

// A value as a message quotes it, cut short when long.
std::string quoted(std::string_view value) {
    constexpr size_t kShown = 40;
    std::string text = "\"";
    text += value.substr(0, kShown);
    if (value.size() > kShown) text += "...";
    text += '"';
    return text;
}

std::string_view problemOf(RecordStatus status) {
    return status == RecordStatus::UnclosedQuote ? "a quoted field that is never closed"
                                                 : "text after the closing quote of a quoted field";
}

// The value of a field as read, held in `storage` when it must be unquoted.
std::string_view valueOf(const TableField& field, std::string& storage) {
    if (!field.quoted) return field.raw;
    storage = fieldValue(field);
    return storage;
}

// The degrees of a field in a column of decimal degrees or of sexagesimal angles: a value in
// range, or the reason it is not one. A decimal value is read first, so a column of them pays
// nothing for the other kind.
std::optional<double> coordinateOf(const TableField& field, AngleAxis axis, bool sexagesimalColumn, std::string& reason) {
    std::string storage;
    const std::string_view value = valueOf(field, storage);
    const bool ra = axis == AngleAxis::Ra;
    auto readAngle = [&] { return ra ? readSexagesimalRa(value) : readSexagesimalDec(value); };
    if (sexagesimalColumn && looksSexagesimal(value)) {
        SexagesimalReading angle = readAngle();
        if (!angle.deg) reason = std::move(angle.problem);
        return angle.deg;
    }
    const std::optional<double> number = parseTableNumber(value, -std::numeric_limits<double>::infinity(),
                                                          std::numeric_limits<double>::infinity());
    if (sexagesimalColumn) {
        reason = quoted(value) + (number ? " is in decimal degrees where the column's first value is sexagesimal"
                                         : " does not read as an angle");
        return std::nullopt;
    }
    if (!number) {
        const bool angle = looksSexagesimal(value) && readAngle().deg;
        reason = quoted(value) + (angle ? " is sexagesimal where the column's first value is in decimal degrees"
                                        : " does not read as a number");
        return std::nullopt;
    }
    const FieldRange range = ra ? kRaRange : kDecRange;
    if (!(range.lowDeg <= *number && *number <= range.highDeg)) {
        reason = std::string(ra ? "RA" : "Dec") + " " + std::string(trimmed(value)) + " lies outside [" +
                 (ra ? "0, 360]" : "-90, 90]");
        return std::nullopt;
    }
    return number;
}

// Whether the lines of a text end in CR alone, as on the classic Mac OS: its first line holds a
// CR, outside quotes where quotes are read, with more of the line after it. A CR at the end of
// the text, or before an LF, ends a line as CR LF does.
bool linesEndInCrAlone(std::string_view text, bool quotesRead) {
    const std::string_view line = text.substr(0, text.find('\n'));
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && quotesRead) inQuotes = !inQuotes;
        if (line[i] == '\r' && !inQuotes && i + 1 < line.size()) return true;
    }
    return false;
}

// The first byte at or after `from` that is `a` or `b`, or the text's end. Eight bytes at a
// time, which beats a call of memchr on the short runs between delimiters: a byte of a word equal
// to one of the two gives a zero byte in the word xor'ed with it, and the lowest zero byte is
// found exactly (a borrow only moves upwards, past it).
[[gnu::always_inline]] inline size_t firstOfTwo(std::string_view t, size_t from, char a, char b) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
    const uint64_t as = kOnes * static_cast<unsigned char>(a), bs = kOnes * static_cast<unsigned char>(b);
    size_t at = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= t.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, t.data() + at, sizeof word);
            const uint64_t x = word ^ as, y = word ^ bs;
            const uint64_t zeros = ((x - kOnes) & ~x & kHighBits) | ((y - kOnes) & ~y & kHighBits);
            if (zeros != 0) return at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (at < t.size() && t[at] != a && t[at] != b) ++at;
    return at;
}

// A record of an ECSV table's data, its fields in the form of the other tables'.
RecordStatus readEcsvTableRecord(TableScan& scan, std::vector<TableField>& fields, uint64_t& recordLine) {
    thread_local std::vector<EcsvField> ecsvFields;
    EcsvScan ecsv{scan.text, scan.delimiter, scan.at, scan.line};
    const EcsvRecordStatus status = readEcsvRecord(ecsv, ecsvFields, recordLine);
    scan.at = ecsv.at;
    scan.line = ecsv.line;
    fields.clear();
    for (const EcsvField& field : ecsvFields) fields.push_back(TableField{field.raw, field.quoted});
    switch (status) {
        case EcsvRecordStatus::Read: return RecordStatus::Read;
        case EcsvRecordStatus::End: return RecordStatus::End;
        case EcsvRecordStatus::UnclosedQuote: return RecordStatus::UnclosedQuote;
        default: return RecordStatus::TextAfterQuote;
    }
}

}  // namespace

void appendFieldValue(std::string& out, const TableField& field) {
    if (!field.quoted) {
        out += field.raw;
        return;
    }
    // Whole runs up to and with each quote, passing over the second of a doubled quote.
    std::string_view rest = field.raw;
    for (size_t quote; (quote = firstOfTwo(rest, 0, '"', '"')) != rest.size();) {
        out.append(rest.data(), quote + 1);
        rest.remove_prefix(std::min(quote + 2, rest.size()));
    }
    out += rest;
}

std::string fieldValue(const TableField& field) {
    std::string value;
    appendFieldValue(value, field);
    return value;
}

RecordStatus readTableRecord(TableScan& scan, std::vector<TableField>& fields, uint64_t& recordLine) {
    if (scan.syntax == TableSyntax::Ecsv) return readEcsvTableRecord(scan, fields, recordLine);
    fields.clear();
    const std::string_view t = scan.text;
    // Lines that hold nothing are no records.
    while (scan.at < t.size()) {
        if (t[scan.at] == '\n') {
            ++scan.at;
        } else if (t[scan.at] == '\r' && scan.at + 1 < t.size() && t[scan.at + 1] == '\n') {
            scan.at += 2;
        } else {
            break;
        }
        ++scan.line;
    }
    if (scan.at >= t.size()) return RecordStatus::End;
    recordLine = scan.line;
    size_t i = scan.at;
    for (;;) {
        TableField field;
        if (scan.delimiter == ',' && i < t.size() && t[i] == '"') {
            // A quoted field: up to the quote that is not doubled; it may span lines.
            // The line ends in it are counted on the way.
            size_t from = i + 1;
            uint64_t lineEnds = 0;
            for (;;) {
                const size_t at = firstOfTwo(t, from, '"', '\n');
                if (at == t.size()) return RecordStatus::UnclosedQuote;
                if (t[at] == '\n') {
                    ++lineEnds;
                    from = at + 1;
                    continue;
                }
                if (at + 1 < t.size() && t[at + 1] == '"') {
                    from = at + 2;
                    continue;
                }
                field.raw = t.substr(i + 1, at - i - 1);
                field.quoted = true;
                scan.line += lineEnds;
                i = at + 1;
                break;
            }
            const bool atLineEnd = i == t.size() || t[i] == '\n' ||
                                   (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] == '\n'));
            if (!atLineEnd && t[i] != scan.delimiter) return RecordStatus::TextAfterQuote;
            if (i < t.size() && t[i] == '\r') ++i;
        } else {
            size_t end = firstOfTwo(t, i, scan.delimiter, '\n');
            const size_t next = end;
            // A CR before the line end belongs to the line end.
            if ((end == t.size() || t[end] == '\n') && end > i && t[end - 1] == '\r') --end;
            field.raw = t.substr(i, end - i);
            i = next;
        }
        fields.push_back(field);
        if (i >= t.size()) {
            scan.at = i;
            return RecordStatus::Read;
        }
        if (t[i] == scan.delimiter) {
            ++i;
            continue;
        }
        // t[i] is the LF that ends the record.
        scan.at = i + 1;
        ++scan.line;
        return RecordStatus::Read;
    }
}

std::string_view headerLine(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of("\r\n"), text.size()));
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

TableScan scanOfLayout(const TableLayout& layout, std::string_view text, size_t at, uint64_t line) {
    return TableScan{text, layout.delimiter, at, line, layout.syntax};
}

std::string_view shownHeaderLine(std::string_view text) {
    EcsvProblem problem;
    if (!startsAsEcsv(text)) return headerLine(text);
    const std::optional<EcsvHeader> header = readEcsvHeader(text, problem);
    if (!header) return headerLine(text);
    // The names stand on the line that ends where the data starts.
    std::string_view before = text.substr(0, header->dataStart);
    if (!before.empty() && before.back() == '\n') before.remove_suffix(1);
    if (!before.empty() && before.back() == '\r') before.remove_suffix(1);
    const size_t start = before.rfind('\n');
    return start == npos ? before : before.substr(start + 1);
}

char delimiterOfHeader(std::string_view text) { return headerLine(text).find('\t') != npos ? '\t' : ','; }

std::optional<size_t> columnNamed(std::span<const std::string> names, std::string_view wanted) {
    wanted = trimmed(wanted);
    std::optional<size_t> exact, inAnyCase;
    size_t exactCount = 0, inAnyCaseCount = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = trimmed(names[i]);
        if (name == wanted) {
            exact = i;
            ++exactCount;
        } else if (sameIgnoringCase(name, wanted)) {
            inAnyCase = i;
            ++inAnyCaseCount;
        }
    }
    if (exactCount == 1) return exact;
    if (exactCount == 0 && inAnyCaseCount == 1) return inAnyCase;
    return std::nullopt;
}

std::vector<size_t> columnsWithUsualNames(std::span<const std::string> names, std::span<const std::string_view> usual) {
    std::vector<size_t> found;
    for (size_t i = 0; i < names.size(); ++i) {
        for (std::string_view candidate : usual) {
            if (sameIgnoringCase(trimmed(names[i]), candidate)) {
                found.push_back(i);
                break;
            }
        }
    }
    return found;
}

namespace {

// The quotes and the line ends of a text. Counted a block at a time in one-byte sums, which the
// compiler puts on vectors.
struct QuotesAndLineEnds {
    size_t quotes = 0, lineEnds = 0;
};

QuotesAndLineEnds countQuotesAndLineEnds(std::string_view text) {
    constexpr size_t kBlock = 128;  // below 256, so a one-byte sum cannot wrap
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    QuotesAndLineEnds counts;
    size_t i = 0;
    for (; i + kBlock <= text.size(); i += kBlock) {
        unsigned char quotes = 0, lineEnds = 0;
        for (size_t k = i; k < i + kBlock; ++k) {
            quotes = static_cast<unsigned char>(quotes + (bytes[k] == '"'));
            lineEnds = static_cast<unsigned char>(lineEnds + (bytes[k] == '\n'));
        }
        counts.quotes += quotes;
        counts.lineEnds += lineEnds;
    }
    for (; i < text.size(); ++i) {
        counts.quotes += bytes[i] == '"';
        counts.lineEnds += bytes[i] == '\n';
    }
    return counts;
}

size_t lineEndsIn(std::string_view part) { return countLineEnds(part); }

// The loop of readRowsFrom, over lists and scans of its own.
bool readRowsInto(const TableLayout& layout, TargetRows& rows, TableProblem& problem, size_t room, size_t maxRows,
                  TableScan& at, TableScan& afterLastRow, bool moreTextFollows) {
    rows.rowStart.reserve(room);
    rows.raDeg.reserve(room);
    rows.decDeg.reserve(room);
    const std::vector<std::string>& names = layout.names;
    const size_t columns = names.size();
    std::vector<TableField> fields;
    uint64_t line = 0;
    std::string reason;
    std::vector<std::string> unquoted;
    std::vector<std::string_view> values;
    for (size_t count = 0; count < maxRows; ++count) {
        const size_t start = at.at;
        const uint64_t startLine = at.line;
        const RecordStatus status = readTableRecord(at, fields, line);
        if (status == RecordStatus::End) return true;
        if (status == RecordStatus::UnclosedQuote && moreTextFollows) {
            at.at = start;
            at.line = startLine;
            return true;
        }
        if (status != RecordStatus::Read) {
            problem = TableProblem{line, columnName(names, fields.size()), std::string(problemOf(status))};
            return false;
        }
        if (fields.size() != columns) {
            const std::string counts = "the line has " + std::to_string(fields.size()) + " fields where the header has " +
                                       std::to_string(columns);
            problem = fields.size() < columns
                          ? TableProblem{line, columnName(names, fields.size()), "missing: " + counts}
                          : TableProblem{line, columnName(names, columns), "not in the header: " + counts};
            return false;
        }
        std::optional<double> ra, dec;
        if (layout.split) {
            unquoted.resize(fields.size());
            values.resize(fields.size());
            for (size_t c = 0; c < fields.size(); ++c) values[c] = valueOf(fields[c], unquoted[c]);
            SplitPosition position = combineSplitCoordinates(*layout.split, values);
            if (!position.raDeg) {
                problem = TableProblem{line, std::move(position.column), std::move(position.reason)};
                return false;
            }
            ra = position.raDeg;
            dec = position.decDeg;
        } else {
            ra = coordinateOf(fields[layout.raColumn], AngleAxis::Ra, layout.raSexagesimal, reason);
            if (!ra) {
                problem = TableProblem{line, names[layout.raColumn], reason};
                return false;
            }
            dec = coordinateOf(fields[layout.decColumn], AngleAxis::Dec, layout.decSexagesimal, reason);
            if (!dec) {
                problem = TableProblem{line, names[layout.decColumn], reason};
                return false;
            }
        }
        if (rows.rowStart.size() == std::numeric_limits<uint32_t>::max()) {
            problem = TableProblem{line, {}, "more than 4294967294 rows"};
            return false;
        }
        // A record ends its line, or the text; any other line end it passed lies in a quoted field.
        const bool endsItsLine = at.at > 0 && at.text[at.at - 1] == '\n';
        if (at.line - line > (endsItsLine ? 1u : 0u)) rows.recordOverLines = true;
        rows.rowStart.push_back(start);  // reading from here passes over any empty lines again
        rows.raDeg.push_back(*ra);
        rows.decDeg.push_back(*dec);
        afterLastRow = at;
    }
    return true;
}

// Reads and checks the rows of text from `from` on, whose line is `line`, onto the lists of
// `rows`, at most maxRows of them. False with the first problem. `room` rows are reserved at
// once, so the lists never move while they grow. `stopped`, when given, is left where the rows
// read end. With moreTextFollows, a record that a quoted field carries past the text's end is
// no problem: the rows stop before it, `stopped` at its start. `afterLastRow`, when given, is
// left right after the last row read.
bool readRowsFrom(std::string_view text, size_t from, uint64_t line, const TableLayout& layout, TargetRows& rows,
                  TableProblem& problem, size_t room, size_t maxRows = SIZE_MAX, TableScan* stopped = nullptr,
                  bool moreTextFollows = false, TableScan* afterLastRow = nullptr) {
    // The rows go to lists and scans on this thread's own stack, handed back at the end: the
    // pieces read at once would otherwise write, row after row, the lists' ends and the scans
    // of records lying side by side, on cache lines they share.
    TargetRows mine = std::move(rows);
    TableScan at = scanOfLayout(layout, text, from, line), afterLast = at;
    TableProblem found;
    const bool read = readRowsInto(layout, mine, found, room, maxRows, at, afterLast, moreTextFollows);
    rows = std::move(mine);
    if (!read) problem = std::move(found);
    if (stopped != nullptr) *stopped = at;
    if (afterLastRow != nullptr) *afterLastRow = afterLast;
    return read;
}

// Where a window of CSV or TSV records can be cut, as an offset into it: just after a
// line end past `from` that ends a line holding something (so no empty line is cut off from
// the record after it) and, in CSV, after which the count of quotes since the window's start
// is even, quotesBefore counting those before `from`. In RFC 4180 a line end outside quotes
// ends a record; a quote inside an unquoted field breaks that, which the reader of the piece
// before then finds as a quoted field running past the cut. Nothing when no line end qualifies.
std::optional<size_t> cutOfWindow(std::string_view window, size_t from, size_t quotesBefore, bool quotesRead) {
    bool evenQuotes = quotesBefore % 2 == 0;
    for (size_t at = from; at < window.size();) {
        const size_t lineEnd = window.find('\n', at);
        if (lineEnd == npos) return std::nullopt;
        if (quotesRead) evenQuotes ^= std::count(window.begin() + at, window.begin() + lineEnd, '"') % 2 != 0;
        const bool emptyLine = lineEnd == 0 || window[lineEnd - 1] == '\n' ||
                               (window[lineEnd - 1] == '\r' && (lineEnd == 1 || window[lineEnd - 2] == '\n'));
        if (evenQuotes && !emptyLine && lineEnd > from) return lineEnd + 1;
        at = lineEnd + 1;
    }
    return std::nullopt;
}

// What one piece of a window read on its own thread gives: its rows, and where and why it
// stopped. A piece after the first counts its lines from 0.
struct WindowPiece {
    TargetRows rows;
    TableProblem problem;
    TableScan stopped, afterLast;
    bool read = false;
};

// A reader costs more than it saves unless it has this much of the window to itself.
constexpr size_t kBytesForAReader = size_t{1} << 19;

// The rows of a long window of CSV or TSV records (from scan's place to the text's end) read in
// pieces at once, one a thread, cut by cutOfWindow, with the result of one reader: the same
// rows, the same first problem on the same line, scan left in the same place. Each piece keeps
// its own lists, and the first's take the others'. Where the pieces cannot tell what one
// reader would have done (a piece stopped before its cut, at a quoted field running over it, or
// the rows so far pass maxRows), one reader goes on from where the certain rows end. Nothing,
// and no problem, when the window has no cut.
std::optional<std::optional<TargetRows>> readWindowInPieces(std::string_view text, const TableLayout& layout,
                                                            TableScan& scan, size_t maxRows, TableProblem& problem,
                                                            bool moreTextFollows, unsigned readers) {
    const std::string_view window = text.substr(scan.at);
    const bool quotesRead = layout.delimiter == ',';
    // The counts of every stretch of the window at once: the quotes before each stretch's start,
    // and the line ends, which bound the rows.
    std::vector<size_t> stretchStart(readers + 1);
    for (unsigned k = 0; k <= readers; ++k) stretchStart[k] = window.size() * k / readers;
    std::vector<QuotesAndLineEnds> counts(readers);
    runOnThreads(readers, [&](unsigned k) {
        counts[k] = countQuotesAndLineEnds(window.substr(stretchStart[k], stretchStart[k + 1] - stretchStart[k]));
    });
    size_t lineEnds = 0;
    for (const QuotesAndLineEnds& c : counts) lineEnds += c.lineEnds;
    // A window with more line ends than maxRows may hold more rows than are read: a later piece
    // could read rows that are not wanted, so one reader takes it.
    if (lineEnds > maxRows) return std::nullopt;
    // cut[k] is where piece k starts, as an offset into text; the last entry is the text's end.
    std::vector<size_t> cut{scan.at};
    std::vector<size_t> room;  // rows a piece can hold at most: the line ends of the stretches it meets, and one
    size_t quotesBefore = counts[0].quotes;
    for (unsigned k = 1; k < readers; ++k) {
        const std::optional<size_t> at = cutOfWindow(window, stretchStart[k], quotesBefore, quotesRead);
        quotesBefore += counts[k].quotes;
        if (at && scan.at + *at > cut.back()) cut.push_back(scan.at + *at);
    }
    if (cut.size() == 1) return std::nullopt;
    cut.push_back(text.size());
    const size_t pieceCount = cut.size() - 1;
    const size_t allRoom = std::min(maxRows, lineEnds + 1);
    for (size_t p = 0; p < pieceCount; ++p) {
        size_t bound = 1;
        for (unsigned k = 0; k < readers; ++k)
            if (scan.at + stretchStart[k] < cut[p + 1] && scan.at + stretchStart[k + 1] > cut[p]) bound += counts[k].lineEnds;
        room.push_back(p == 0 ? allRoom : std::min(allRoom, bound));
    }

    // A piece before the last reads as if more text followed, so that a quoted field running
    // past its cut stops it rather than failing.
    std::vector<WindowPiece> pieces(pieceCount);
    // The later pieces' lists are taken here, from the heap whose freed blocks the next window
    // reuses, rather than from an arena a helper thread may have of its own.
    for (size_t p = 1; p < pieceCount; ++p) {
        pieces[p].rows.rowStart.reserve(room[p]);
        pieces[p].rows.raDeg.reserve(room[p]);
        pieces[p].rows.decDeg.reserve(room[p]);
    }
    runOnThreads(static_cast<unsigned>(pieceCount), [&](unsigned p) {
        // Filled here and moved back at the end: the pieces' records lie side by side, and
        // every row read would write cache lines the other readers use.
        WindowPiece mine = std::move(pieces[p]);
        const bool lastPiece = p + 1 == pieceCount;
        const std::string_view pieceText = lastPiece ? text : text.substr(0, cut[p + 1]);
        mine.read = readRowsFrom(pieceText, cut[p], p == 0 ? scan.line : 0, layout, mine.rows, mine.problem, room[p],
                                 maxRows, &mine.stopped, lastPiece ? moreTextFollows : true, &mine.afterLast);
        pieces[p] = std::move(mine);
    });

    TargetRows rows = std::move(pieces[0].rows);
    if (!pieces[0].read || rows.size() == maxRows) {
        scan = pieces[0].stopped;
        scan.text = text;
        if (!pieces[0].read) {
            problem = std::move(pieces[0].problem);
            return std::optional<TargetRows>{};
        }
        return std::optional<TargetRows>{std::move(rows)};
    }
    // Where the certain rows end: the scan after the last piece taken, its line counted from
    // the window's start.
    TableScan certain = pieces[0].stopped;
    for (size_t p = 1; p < pieceCount; ++p) {
        WindowPiece& piece = pieces[p];
        const uint64_t pieceLine = certain.line;
        const size_t total = rows.size() + piece.rows.size();
        // One reader from where the certain rows end: on past the cut when the piece before
        // stopped at a quoted field running over it, or from the cut when this piece's outcome
        // depends on how many rows came before.
        if (certain.at != cut[p] || total > maxRows || total >= std::numeric_limits<uint32_t>::max()) {
            if (!readRowsFrom(text, certain.at, certain.line, layout, rows, problem, allRoom, maxRows - rows.size(),
                              &scan, moreTextFollows))
                return std::optional<TargetRows>{};
            return std::optional<TargetRows>{std::move(rows)};
        }
        if (total < maxRows && !piece.read) {
            problem = std::move(piece.problem);
            problem.line += pieceLine;
            return std::optional<TargetRows>{};
        }
        rows.rowStart.insert(rows.rowStart.end(), piece.rows.rowStart.begin(), piece.rows.rowStart.end());
        rows.raDeg.insert(rows.raDeg.end(), piece.rows.raDeg.begin(), piece.rows.raDeg.end());
        rows.decDeg.insert(rows.decDeg.end(), piece.rows.decDeg.begin(), piece.rows.decDeg.end());
        rows.recordOverLines = rows.recordOverLines || piece.rows.recordOverLines;
        // One reader stops after the last of maxRows rows, before whatever follows it.
        certain = total == maxRows ? piece.afterLast : piece.stopped;
        certain.line += pieceLine;
        if (total == maxRows) break;
    }
    scan = certain;
    scan.text = text;
    return std::optional<TargetRows>{std::move(rows)};
}

}  // namespace

std::optional<TableLayout> readTableLayout(std::string_view text, std::optional<std::string_view> raName,
                                           std::optional<std::string_view> decName, TableProblem& problem) {
    TableLayout layout;
    if (linesEndInCrAlone(text, !startsAsEcsv(text) && delimiterOfHeader(text) == ',')) {
        problem = TableProblem{1, {}, "the lines end in CR alone (as on the classic Mac OS); only LF or CR LF line ends are read"};
        return std::nullopt;
    }
    if (startsAsEcsv(text)) {
        // The names of the header's column list, which the line of names repeats.
        EcsvProblem ecsvProblem;
        const std::optional<EcsvHeader> header = readEcsvHeader(text, ecsvProblem);
        if (!header) {
            problem = TableProblem{ecsvProblem.line == 0 ? 1 : ecsvProblem.line, {}, ecsvProblem.reason};
            return std::nullopt;
        }
        layout.syntax = TableSyntax::Ecsv;
        layout.delimiter = header->delimiter;
        for (const EcsvColumn& column : header->columns) layout.names.push_back(column.name);
        layout.headerLine = header->namesLine;
        layout.bodyStart = header->dataStart;
        layout.bodyLine = header->dataLine;
    } else {
        TableScan scan{text, delimiterOfHeader(text)};
        layout.delimiter = scan.delimiter;
        std::vector<TableField> fields;
        uint64_t line = 0;
        const RecordStatus status = readTableRecord(scan, fields, line);
        if (status == RecordStatus::End) {
            problem = TableProblem{0, {}, "the table has no header line"};
            return std::nullopt;
        }
        if (status != RecordStatus::Read) {
            problem = TableProblem{line, "#" + std::to_string(fields.size() + 1), std::string(problemOf(status))};
            return std::nullopt;
        }
        for (const TableField& field : fields) layout.names.push_back(fieldValue(field));
        layout.headerLine = line;
        layout.bodyStart = scan.at;
        layout.bodyLine = scan.line;
    }

    // The RA and Dec columns: named, or the one with a usual name. Problems here are usage
    // errors, told by line 0.
    struct Choice {
        std::optional<std::string_view> name;
        std::span<const std::string_view> usual;
        size_t* column;
        const char* what;
        const char* option;
    } choices[] = {{raName, kRaColumnNames, &layout.raColumn, "RA", "--ra"},
                   {decName, kDecColumnNames, &layout.decColumn, "Dec", "--dec"}};
    // Split CDS columns stand in when neither RA nor Dec has a column of its own.
    if (!raName && !decName && columnsWithUsualNames(layout.names, kRaColumnNames).empty() &&
        columnsWithUsualNames(layout.names, kDecColumnNames).empty()) {
        std::string splitProblem;
        layout.split = findSplitCoordinateColumns(layout.names, splitProblem);
        if (layout.split) return layout;
        if (!splitProblem.empty()) {
            problem = TableProblem{0, {}, splitProblem};
            return std::nullopt;
        }
    }
    for (const Choice& choice : choices) {
        if (choice.name) {
            const std::optional<size_t> column = columnNamed(layout.names, *choice.name);
            if (!column) {
                problem = TableProblem{0, std::string(*choice.name),
                                       std::string("no single column is named so (") + choice.option + ")"};
                return std::nullopt;
            }
            *choice.column = *column;
            continue;
        }
        const std::vector<size_t> found = columnsWithUsualNames(layout.names, choice.usual);
        if (found.size() != 1) {
            std::string reason = found.empty() ? std::string("no column has a usual ") + choice.what + " name ("
                                               : std::string("several columns have a usual ") + choice.what + " name (";
            for (size_t k = 0; k < choice.usual.size(); ++k) reason += (k ? ", " : "") + std::string(choice.usual[k]);
            reason += std::string("); name the column with ") + choice.option + " NAME";
            problem = TableProblem{0, {}, reason};
            return std::nullopt;
        }
        *choice.column = found[0];
    }
    // Each column holds the kind of angle its first value is.
    TableScan first = scanOfLayout(layout, text, layout.bodyStart, layout.bodyLine);
    std::vector<TableField> firstFields;
    uint64_t firstLine = 0;
    if (readTableRecord(first, firstFields, firstLine) == RecordStatus::Read) {
        std::string storage;
        if (layout.raColumn < firstFields.size())
            layout.raSexagesimal = looksSexagesimal(valueOf(firstFields[layout.raColumn], storage));
        if (layout.decColumn < firstFields.size())
            layout.decSexagesimal = looksSexagesimal(valueOf(firstFields[layout.decColumn], storage));
    }
    return layout;
}

std::optional<TargetRows> readTargetRows(std::string_view text, const TableLayout& layout, TableProblem& problem) {
    const std::string_view body = text.substr(layout.bodyStart);
    // Room for as many rows as the text has line ends, and one more for a last line without
    // one: the lists never move while they grow.
    TargetRows rows;
    if (!readRowsFrom(text, layout.bodyStart, layout.bodyLine, layout, rows, problem, lineEndsIn(body) + 1))
        return std::nullopt;
    return rows;
}

std::optional<TargetRows> readTargetRowsPart(std::string_view text, const TableLayout& layout, TableScan& scan,
                                             size_t maxRows, TableProblem& problem, bool moreTextFollows) {
    // A long window of CSV or TSV records is read in pieces at once. ECSV is not: a quote in
    // one of its comment lines would throw the count of quotes off.
    const unsigned readers =
        static_cast<unsigned>(std::clamp<size_t>((text.size() - scan.at) / kBytesForAReader, 1, sharingThreads()));
    if (layout.syntax == TableSyntax::Delimited && readers > 1 && maxRows > 1) {
        if (std::optional<std::optional<TargetRows>> read =
                readWindowInPieces(text, layout, scan, maxRows, problem, moreTextFollows, readers))
            return std::move(*read);
    }
    TargetRows rows;
    if (!readRowsFrom(text, scan.at, scan.line, layout, rows, problem, std::min(maxRows, size_t{1} << 20), maxRows, &scan,
                      moreTextFollows))
        return std::nullopt;
    return rows;
}

std::optional<TargetTable> readTargetTable(std::string_view text, std::optional<std::string_view> raName,
                                           std::optional<std::string_view> decName, TableProblem& problem) {
    std::optional<TableLayout> layout = readTableLayout(text, raName, decName, problem);
    if (!layout) return std::nullopt;
    std::optional<TargetRows> rows = readTargetRows(text, *layout, problem);
    if (!rows) return std::nullopt;
    return TargetTable{std::move(*layout), std::move(*rows)};
}
