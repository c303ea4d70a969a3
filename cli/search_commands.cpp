// The cone and id commands: one search read and checked as the dialog reads its fields, or a
// batch of identifiers answered in one pass.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "cli/command_support.h"
#include "cli/cone_operands.h"
#include "cli/commands.h"
#include "cli/supplement_rows.h"
#include "present/field_messages.h"
#include "present/value_format.h"
#include "query/field_text.h"
#include "query/search_query.h"
#include "search/identifier_lookup.h"
#include "search/run_on_threads.h"
#include "search/run_query.h"
#include "table/input_window.h"
#include "table/message_bytes.h"
#include "table/slices_in_order.h"
#include "table/star_columns.h"
#include "table/table_output.h"
#include "table/utf8.h"

namespace {

TableDescription describe(const CliRequest& request, std::string name, std::string sentence) {
    return TableDescription{std::move(name), std::move(sentence), {catalogCoordinateSystem()},
                            creditOfCatalogue(request)};
}

// The export's columns, and with the supplement its two.
std::vector<OutputColumn> tableColumns(const std::optional<Supplement>& supplement) {
    std::vector<OutputColumn> columns = exportColumns();
    if (supplement) {
        const std::vector<OutputColumn> more = supplementColumns();
        columns.insert(columns.end(), more.begin(), more.end());
    }
    return columns;
}

// An identifier the main catalogue does not carry may be a supplement star's: if so, stderr
// says which, and that --supplement lists it. The table stays as it is.
void noteSupplementOnly(const SearchQuery& query, std::FILE* err) {
    const std::optional<Supplement> supplement = loadSupplement();
    if (!supplement) return;
    for (const Match& match : runQuery(supplement->stars, query).entries)
        writeText(err, supplementOnlyNote(supplementRecord(*supplement, match.record)));
}

// Runs one query of the mode on the operands' texts and writes its table.
int runOneQuery(const CliRequest& request, const CliStreams& streams, SearchMode mode, const QueryTexts& texts) {
    std::string reason;
    const std::optional<TableFormat> format = requestedFormat(request, reason);
    if (!format) return usageError(streams.err, reason);
    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;
    bool refused = false;
    const std::optional<Supplement> supplement =
        requestedSupplement(hasOption(request, L"--supplement"), streams.err, refused);
    if (refused) return kExitNoCatalog;

    // A refused value gets the dialog's English message for its field; a cone's sexagesimal
    // angle, its own.
    std::optional<SearchQuery> query;
    if (mode == SearchMode::SkyRegion) {
        const ConeOperandsReading cone = readConeOperands(texts.ra, texts.dec, texts.radius);
        if (!cone.query) return refuseConeOperands(streams.err, cone);
        query = cone.query;
    } else {
        const QueryReading reading = readSearchQuery(mode, texts);
        if (!reading.query) return fieldRefused(streams.err, reading.failedField);
        query = reading.query;
    }
    const MatchList matches = runQuery(*catalog, *query);
    const MatchList supplementMatches = supplement ? runQuery(supplement->stars, *query) : MatchList{};
    const std::vector<SourcedMatch> rows = mode == SearchMode::Identifier
                                               ? joinIdentifierAnswers(matches, supplementMatches)
                                               : joinNearestFirst(matches, supplementMatches);
    // The note speaks of the embedded catalogue, which the supplement goes with.
    const bool embedded = optionValue(request, L"--catalog") == nullptr;
    if (mode == SearchMode::Identifier && matches.empty() && !supplement && embedded)
        noteSupplementOnly(*query, streams.err);

    const TableDescription description =
        mode == SearchMode::Identifier
            ? describe(request, "id", "The stars carrying the identifier " + toUtf8(fieldTextAsRead(texts.identifier)))
            : describe(request, "cone", "Every star within the radius of the search centre, nearest first");
    TableWriter writer =
        startTable(streams.out, *format, hasOption(request, L"--crlf"), tableColumns(supplement), description);
    RowCells row;
    for (const SourcedMatch& sourced : rows) {
        const Match& match = sourced.match;
        const bool main = sourced.source == StarSource::Main;
        clearRow(row);
        appendExportCells(row, readRecord((main ? catalog->records : supplement->stars.records) + match.record), match,
                          mode);
        if (supplement) appendSourceCells(row, sourced.source, hpOfSource(&*supplement, sourced.source, match.record));
        writeRow(writer, row);
    }
    return endResults(writer, streams.err);
}

// The batch's identifiers that the main catalogue does not carry and the supplement does, each
// noted on stderr as for one identifier.
void noteSupplementOnly(const BatchAnswers& fromSupplement, const BatchAnswers& fromMain, std::FILE* err) {
    std::vector<const BatchRecord*> records;
    for (size_t q = 0; q < fromMain.queryCount(); ++q)
        if (!fromMain.answered(q))
            for (const BatchRecord* r : fromSupplement.of(q, records)) writeText(err, supplementOnlyNote(r->star));
}

// A batch part's lines are shared among threads from this many on, each thread with at least
// this many, so that a short batch is read and written by one.
constexpr size_t kLinesPerThread = 8192;

unsigned threadsFor(size_t lineCount) {
    return static_cast<unsigned>(std::clamp<size_t>(lineCount / kLinesPerThread, 1, sharingThreads()));
}

// Whether a line holds a query: lines that are empty or hold only blanks are none.
bool holdsQuery(std::string_view line) { return line.find_first_not_of(" \t") != std::string_view::npos; }

// Each line of the text, without its line end, handed to onLine(line).
template <class OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line);
    }
}

// The place of a line refused and why.
struct RefusedLine {
    size_t at = 0;
    std::string why;
};

// The query of a line, checked as a line of the format, into `query`; why not, if it is refused.
// `wide` is room for the line's UTF-16, kept from line to line: an ASCII line's is its bytes
// widened, which takes no decoding and, once it has room, no memory.
std::optional<std::string> readQuery(std::string_view text, bool ascii, TableFormat format, std::wstring& wide,
                                     IdQuery& query) {
    if (ascii) wide.assign(text.begin(), text.end());
    else wide = fromUtf8(text);
    const std::optional<IdQuery> read = parseIdQuery(fieldTextAsRead(wide));
    const std::string_view unfit = unfitForFormat(text, format);
    if (text.find('\r') != std::string_view::npos)
        return "the lines end in CR alone (as on the classic Mac OS); only LF or CR LF line ends are read";
    if (!read) return toUtf8(fieldMessage(QueryField::Identifier).english);
    if (!unfit.empty()) return "the line " + std::string(unfit);
    query = *read;
    return std::nullopt;
}

// A batch is checked, then answered and written, a window of the input at a time: at most this
// many lines in at most kBatchWindowBytes (room for half a million identifiers of 32 bytes), so
// that memory holds one part's queries and rows whatever the length of the list.
constexpr uint64_t kLinesPerPart = 500'000;
constexpr size_t kBatchWindowBytes = size_t{16} << 20;

// A list filled by several threads, each over a range of it, without a pass on one thread that
// first clears it: each of its pages is first touched, and so given its memory, by the thread
// that fills it. Only the elements written are read.
template <class T>
class ListFilledInPlace {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ListFilledInPlace() = default;
    explicit ListFilledInPlace(size_t size) : bytes_(new std::byte[size * sizeof(T)]), size_(size) {}

    void put(size_t i, const T& value) { std::construct_at(data() + i, value); }
    // Elements from..from + count moved to `to`, below them; the list then ends at `end`.
    void moveDown(size_t from, size_t count, size_t to) { std::memmove(data() + to, data() + from, count * sizeof(T)); }
    void endAt(size_t end) { size_ = end; }
    const T& operator[](size_t i) const { return data()[i]; }
    std::span<const T> all() const { return {data(), size_}; }
    size_t size() const { return size_; }

private:
    T* data() const { return std::launder(reinterpret_cast<T*>(bytes_.get())); }

    std::unique_ptr<std::byte[]> bytes_;
    size_t size_ = 0;
};

// One part of a batch: its text, the lines that hold queries and their queries, checked.
struct BatchPart {
    std::string_view text;
    uint64_t linesBefore = 0;                   // the lines of the input before the part's
    ListFilledInPlace<std::string_view> lines;  // each without its line end
    ListFilledInPlace<IdQuery> queries;
    bool asciiOnly = true;  // every line is ASCII

    // The number of line k in the input, counted when a message needs it.
    uint64_t lineNumber(size_t k) const {
        return linesBefore + countLineEnds(text.substr(0, static_cast<size_t>(lines[k].data() - text.data()))) + 1;
    }
};

// What one thread reads of a part: a run of its text, cut after a line end, where its queries
// go in the part's lists and how many it holds.
struct TextRun {
    std::string_view text;
    size_t queriesBefore = 0;
    size_t queries = 0;
    bool asciiOnly = true;
    std::optional<RefusedLine> refused;
};

// The text in `count` runs of about equal length, each cut after a line end.
std::vector<TextRun> textRuns(std::string_view text, unsigned count) {
    std::vector<TextRun> runs(count);
    size_t begin = 0;
    for (unsigned j = 0; j < count; ++j) {
        size_t end = text.size();
        if (j + 1 < count) {
            end = std::max(begin, text.size() / count * (j + 1));
            const size_t lineEnd = text.find('\n', end);
            end = lineEnd == std::string_view::npos ? text.size() : std::max(begin, lineEnd + 1);
        }
        runs[j].text = text.substr(begin, end - begin);
        begin = end;
    }
    return runs;
}

// The lines of a part read and checked, a long part by several threads at once, each over a run
// of its text (the first line refused in any being the one reported), or nothing after the
// first refused on err.
std::optional<BatchPart> checkBatchPart(std::string_view partText, uint64_t linesBefore, TableFormat format,
                                        const std::string& name, std::FILE* err) {
    const unsigned threads = threadsFor(countLineEnds(partText));
    std::vector<TextRun> runs = textRuns(partText, threads);
    // Each run's queries go to the places from its first line's on, as if every line held one;
    // the places its blank lines leave are closed up after.
    size_t places = 0;
    for (TextRun& run : runs) {
        run.queriesBefore = places;
        places += countLineEnds(run.text) + (!run.text.empty() && run.text.back() != '\n' ? 1 : 0);
    }
    BatchPart part{partText, linesBefore, ListFilledInPlace<std::string_view>(places),
                   ListFilledInPlace<IdQuery>(places)};
    runOnThreads(threads, [&](unsigned j) {
        TextRun& run = runs[j];
        size_t at = run.queriesBefore;
        bool asciiOnly = true;
        IdQuery query;
        std::wstring wide;
        forEachLine(run.text, [&](std::string_view line) {
            if (run.refused || !holdsQuery(line)) return;
            part.lines.put(at, line);
            bool ascii = true;
            for (char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (std::optional<std::string> why = readQuery(line, ascii, format, wide, query)) {
                run.refused = RefusedLine{at, std::move(*why)};
                return;
            }
            part.queries.put(at, query);
            asciiOnly = asciiOnly && ascii;
            ++at;
        });
        run.queries = at - run.queriesBefore;
        run.asciiOnly = asciiOnly;
    });
    for (const TextRun& run : runs) {
        if (run.refused) {
            writeText(err, escapedForMessage(name + ":" + std::to_string(part.lineNumber(run.refused->at)) + ": " +
                                             run.refused->why) +
                               "\n");
            return std::nullopt;
        }
        part.asciiOnly = part.asciiOnly && run.asciiOnly;
    }
    size_t queryCount = 0;
    for (const TextRun& run : runs) {
        if (run.queriesBefore != queryCount) {
            part.lines.moveDown(run.queriesBefore, run.queries, queryCount);
            part.queries.moveDown(run.queriesBefore, run.queries, queryCount);
        }
        queryCount += run.queries;
    }
    part.lines.endAt(queryCount);
    part.queries.endAt(queryCount);
    return part;
}

// What a part is answered from, and how.
struct BatchSources {
    const Catalog& catalog;
    const std::optional<Supplement>& supplement;
    const std::optional<Supplement>& noteFrom;  // names on err the identifiers only it carries
    bool keepUnmatched;
};

// A piece of a row of at most 16 bytes, copied as a whole 16 whatever its length: what follows
// it overwrites the bytes past it. A copy of a fixed length takes no call.
struct ShortPiece {
    char bytes[16] = {};
    size_t size = 0;
};

ShortPiece shortPiece(std::string_view text) {
    ShortPiece piece;
    piece.size = std::min(text.size(), sizeof piece.bytes);  // the pieces of a row are shorter
    std::memcpy(piece.bytes, text.data(), piece.size);
    return piece;
}

char* put(char* at, const ShortPiece& piece) {
    std::memcpy(at, piece.bytes, sizeof piece.bytes);
    return at + piece.size;
}

// The star's cells of one row and the row's end, at most: each value quoted or escaped (six
// bytes at most for one), between its pieces, and the bytes a short piece's copy writes past it.
constexpr size_t kStarCellsRoom = (kResultColumnCount + 2) * (6 * kExportValueRoom + 32) + 32;

// The rows of a batch's queries: the query's cell, then its star's, one row for each star, or
// with keepUnmatched one row with empty star cells for a query no star carries. Each row's star
// cells are composed in a buffer of their own, then appended whole.
class BatchRows {
public:
    BatchRows(const BatchPart& part, const BatchAnswers& main, const BatchAnswers* supplementAnswers,
              const Supplement* supplement, bool keepUnmatched, TableFormat format, bool crlf)
        : part_(part),
          main_(main),
          supplementAnswers_(supplementAnswers),
          supplement_(supplement),
          keepUnmatched_(keepUnmatched),
          format_(format),
          pieces_(rowPiecesOf(format, crlf)),
          separator_(shortPiece(pieces_.separator)),
          cellStart_(shortPiece(pieces_.cellStart)),
          cellEnd_(shortPiece(pieces_.cellEnd)),
          emptyCell_(shortPiece(pieces_.emptyCell)),
          rowEnd_(shortPiece(pieces_.rowEnd)) {
        for (size_t k = 0; k < kResultColumnCount + (supplement ? 2 : 0); ++k) {
            emptyStarCells_ += pieces_.separator;
            appendCellText(emptyStarCells_, {}, format);
        }
        emptyStarCells_ += pieces_.rowEnd;
    }

    // The rows of queries first to end appended to out's pending text, which is written as it
    // fills a chunk unless out collects it.
    void write(TableWriter& out, size_t first, size_t end) const {
        std::string queryCell;
        std::string cell;
        std::vector<const BatchRecord*> mainList, supplementList;
        std::vector<char> starCells(kStarCellsRoom);
        for (size_t q = first; q < end; ++q) {
            // The records lie in the pass's lists in record order, not in query order: each is
            // asked for a few queries ahead, so that its reading does not wait on memory.
            main_.prefetch(q + kQueriesAhead);
            const std::span<const BatchRecord* const> mainRecords = main_.of(q, mainList);
            const std::span<const BatchRecord* const> supplementRecords =
                supplementAnswers_ != nullptr ? supplementAnswers_->of(q, supplementList)
                                              : std::span<const BatchRecord* const>{};
            if (mainRecords.empty() && supplementRecords.empty() && !keepUnmatched_) continue;
            queryCell = pieces_.rowStart;
            appendCellText(queryCell, part_.lines[q], format_);
            std::string& text = out.pending;
            if (mainRecords.empty() && supplementRecords.empty()) {
                text += queryCell;
                text += emptyStarCells_;
            }
            auto appendRow = [&](const BatchRecord& r, StarSource source) {
                text += queryCell;
                text.append(starCells.data(), putStarCells(starCells.data(), r, source, cell));
            };
            for (const BatchRecord* r : mainRecords) appendRow(*r, StarSource::Main);
            for (const BatchRecord* r : supplementRecords) appendRow(*r, StarSource::Supplement);
            writeFullChunk(out);
        }
    }

private:
    static constexpr size_t kQueriesAhead = 8;

    // A cell after its separator: the value `write` puts at the place it is given, between the
    // cell's pieces, quoted or escaped where the format needs it, or the empty cell when it puts
    // nothing. `cell` is room for a value quoted or escaped.
    template <class Write>
    char* putCell(char* at, std::string& cell, Write&& write) const {
        at = put(at, separator_);
        char* const value = put(at, cellStart_);
        char* const valueEnd = write(value);
        if (valueEnd == value) return put(at, emptyCell_);
        const std::string_view text(value, static_cast<size_t>(valueEnd - value));
        if (standsAsIs(text, format_)) return put(valueEnd, cellEnd_);
        cell.clear();
        appendCellText(cell, text, format_);
        std::memcpy(at, cell.data(), cell.size());
        return at + cell.size();
    }

    // The star's cells of a row and the row's end at `at`; the end of them.
    char* putStarCells(char* at, const BatchRecord& r, StarSource source, std::string& cell) const {
        for (const ResultColumnFacts& facts : kResultColumns)
            at = putCell(at, cell, [&](char* to) { return writeExportValue(to, r.star, facts.column); });
        if (supplement_ != nullptr) {
            const std::string_view catalogue = source == StarSource::Main ? "main" : "suppl1";
            at = putCell(at, cell, [&](char* to) {
                std::memcpy(to, catalogue.data(), catalogue.size());
                return to + catalogue.size();
            });
            const float hpMag = hpOfSource(supplement_, source, r.record);
            at = putCell(at, cell, [&](char* to) {
                return writeExportNumber(to, hpMag, columnFacts(ResultColumn::HpMag).exportDecimals);
            });
        }
        return put(at, rowEnd_);
    }

    const BatchPart& part_;
    const BatchAnswers& main_;
    const BatchAnswers* supplementAnswers_;
    const Supplement* supplement_;
    bool keepUnmatched_;
    TableFormat format_;
    RowPieces pieces_;
    ShortPiece separator_, cellStart_, cellEnd_, emptyCell_, rowEnd_;
    std::string emptyStarCells_;  // the star's cells of a query no star carries, and the row's end
};

// The rows of a part written in slices of this many queries: a long part's by several threads,
// each making a slice in a buffer of its own, the slices written in order as they are ready.
constexpr size_t kSliceQueries = 2048;

// The rows of one part: its queries answered, then written in their order.
void answerBatchPart(TableWriter& writer, const BatchPart& part, const BatchSources& sources, std::FILE* err) {
    const std::optional<Supplement>& supplement = sources.supplement;
    const IdentifierBatch batch(part.queries.all());
    const BatchAnswers main = answerBatch(sources.catalog, batch);
    std::optional<BatchAnswers> fromSupplement;
    if (supplement) fromSupplement = answerBatch(supplement->stars, batch);
    if (sources.noteFrom) noteSupplementOnly(answerBatch(sources.noteFrom->stars, batch), main, err);
    const BatchRows rows(part, main, fromSupplement ? &*fromSupplement : nullptr, supplement ? &*supplement : nullptr,
                         sources.keepUnmatched, writer.format, writer.crlf);
    const size_t queryCount = part.queries.size();
    const unsigned threads = threadsFor(queryCount);
    if (threads == 1) {
        rows.write(writer, 0, queryCount);
        return;
    }
    // A ring of twice as many buffers as threads, so that a thread seldom waits for a free one.
    writeSlicesInOrder(
        writer, (queryCount + kSliceQueries - 1) / kSliceQueries, threads, size_t{2} * threads,
        [&](TableWriter& buffer, size_t slice) {
            rows.write(buffer, slice * kSliceQueries, std::min(queryCount, (slice + 1) * kSliceQueries));
        },
        [](size_t) {});
}

// A part of the batch: where its text lies in the input and how many lines stand before it.
struct BatchPartPlace {
    uint64_t offset = 0;
    size_t bytes = 0;
    uint64_t linesBefore = 0;
};

// The first line of a part that holds more than ASCII, told on err as a problem: for a stream,
// whose Query column was declared ASCII from its first part.
void beyondDeclaredAscii(const BatchPart& part, const std::string& name, std::FILE* err) {
    for (size_t k = 0; k < part.lines.size(); ++k) {
        const std::string_view line = part.lines[k];
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        writeText(err, escapedForMessage(name + ":" + std::to_string(part.lineNumber(k)) +
                                         ": the line holds more than ASCII, which the Query column's type, declared "
                                         "from the first lines of a stream, cannot carry (read the list from a file, "
                                         "or use --format ecsv)") +
                           "\n");
        break;
    }
}

int runIdBatch(const CliRequest& request, const CliStreams& streams, const CliArgument& batchFile) {
    std::string reason;
    const std::optional<TableFormat> format = requestedFormat(request, reason);
    if (!format) return usageError(streams.err, reason);
    std::optional<InputSource> source = openOperandInput(&batchFile, streams.in, reason);
    InputWindow window;
    if (!source || !advanceWindow(*source, window, 0, kBatchWindowBytes, reason) ||
        !advanceWindow(*source, window, byteOrderMarkLength(window.bytes()), kBatchWindowBytes, reason))
        return inputError(streams.err, reason);
    const std::string& name = source->name;

    // The windows of the input in turn, each cut after a line end, handed to onPart(text, place)
    // until it returns false; false then, or when the input cannot be read (said on err).
    uint64_t linesRead = 0;
    const auto forEachPart = [&](auto onPart) {
        for (;;) {
            const size_t cut = windowCut(window, kLinesPerPart);
            const std::string_view text = window.bytes().substr(0, cut);
            if (!onPart(text, BatchPartPlace{window.offset, cut, linesRead})) return false;
            linesRead += countLineEnds(text);
            if (window.last && cut == window.size) return true;
            if (!advanceWindow(*source, window, cut, kBatchWindowBytes, reason)) {
                inputError(streams.err, reason);
                return false;
            }
        }
    };

    // A file's lines are all checked, a part at a time, before the catalogue is searched; the
    // parts are then read again, but a batch of one part is kept from the check. A stream is
    // read once, each part checked, then answered: a refused line in a later part stops the run
    // after the rows of the parts before it.
    const bool checkFirst = source->rereadable;
    std::vector<BatchPartPlace> places;
    std::optional<BatchPart> firstPart;
    bool asciiOnly = true;
    if (checkFirst) {
        const bool checked = forEachPart([&](std::string_view text, const BatchPartPlace& place) {
            std::optional<BatchPart> part = checkBatchPart(text, place.linesBefore, *format, name, streams.err);
            if (!part) return false;
            asciiOnly = asciiOnly && part->asciiOnly;
            places.push_back(place);
            if (places.size() == 1) firstPart = std::move(part);
            return true;
        });
        if (!checked) return kExitBadInput;
        if (const std::optional<std::string> changed = inputChanged(*source)) return inputError(streams.err, *changed);
    }

    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;
    bool supplementRefused = false;
    const std::optional<Supplement> supplement =
        requestedSupplement(hasOption(request, L"--supplement"), streams.err, supplementRefused);
    if (supplementRefused) return kExitNoCatalog;

    const bool keepUnmatched = hasOption(request, L"--keep-unmatched");
    const CliArgument* output = optionValue(request, L"--output");
    std::optional<OutputFile> file;
    if (output != nullptr && !(file = openResultsFile(*output, streams.err))) return kExitWriteFailed;
    std::optional<TableWriter> writer;
    const auto startWriting = [&] {
        OutputColumn queryColumn;
        queryColumn.name = "Query";
        queryColumn.ucd = "meta.id";
        queryColumn.description = "The identifier as given";
        queryColumn.asciiOnly = asciiOnly;
        std::vector<OutputColumn> columns = tableColumns(supplement);
        columns.insert(columns.begin(), queryColumn);
        writer = startTable(streams.out, *format, hasOption(request, L"--crlf"), std::move(columns),
                            describe(request, "id_batch",
                                     std::string("The stars carrying each identifier, in the order given") +
                                         (keepUnmatched ? "; identifiers no star carries have empty star columns" : "")));
        if (file) writer->file = &*file;
    };
    // Without --supplement, the embedded supplement (loaded once) names what only it carries.
    const std::optional<Supplement> noteFrom =
        !supplement && optionValue(request, L"--catalog") == nullptr ? loadSupplement() : std::nullopt;
    const BatchSources sources{*catalog, supplement, noteFrom, keepUnmatched};

    if (!checkFirst) {
        const bool whole = forEachPart([&](std::string_view text, const BatchPartPlace& place) {
            std::optional<BatchPart> part = checkBatchPart(text, place.linesBefore, *format, name, streams.err);
            if (!part) return false;
            if (!writer) {
                asciiOnly = part->asciiOnly;
                startWriting();
            } else if (asciiOnly && !part->asciiOnly && *format == TableFormat::Votable) {
                beyondDeclaredAscii(*part, name, streams.err);
                return false;
            }
            answerBatchPart(*writer, *part, sources, streams.err);
            return true;
        });
        if (!whole) {
            if (file) discardOutputFile(*file);
            else if (writer) flushRows(*writer);
            return kExitBadInput;
        }
    } else {
        startWriting();
        for (size_t k = 0; k < places.size(); ++k) {
            const BatchPartPlace& place = places[k];
            std::optional<BatchPart> part;
            if (k == 0 && places.size() == 1) {
                part = std::move(firstPart);
            } else if (rereadWindow(*source, window, place.offset, place.bytes, reason)) {
                // Checked before, so read again without a refusal unless the file changed.
                part = checkBatchPart(window.bytes(), place.linesBefore, *format, name, streams.err);
            } else {
                inputError(streams.err, reason);
            }
            if (const std::optional<std::string> changed = inputChanged(*source); part && changed) {
                inputError(streams.err, *changed);
                part.reset();
            }
            if (!part) {
                if (file) discardOutputFile(*file);
                else flushRows(*writer);
                return kExitBadInput;
            }
            answerBatchPart(*writer, *part, sources, streams.err);
        }
    }
    return file ? endResultsInFile(*writer, *file, toUtf8(output->text), streams.err) : endResults(*writer, streams.err);
}

}  // namespace

int runConeCommand(const CliRequest& request, const CliStreams& streams) {
    const std::vector<const CliArgument*>& values = request.operands;
    if (values.size() != 3) return usageError(streams.err, "cone takes RA DEC RADIUS");
    return runOneQuery(request, streams, SearchMode::SkyRegion,
                       QueryTexts{values[0]->text, values[1]->text, values[2]->text, {}});
}

int runIdCommand(const CliRequest& request, const CliStreams& streams) {
    const std::vector<const CliArgument*>& values = request.operands;
    if (const CliArgument* batch = optionValue(request, L"--batch")) {
        if (!values.empty()) return usageError(streams.err, "id --batch FILE takes no TEXT");
        return runIdBatch(request, streams, *batch);
    }
    if (hasOption(request, L"--keep-unmatched")) return usageError(streams.err, "--keep-unmatched needs --batch FILE");
    if (hasOption(request, L"--output")) return usageError(streams.err, "--output needs --batch FILE");
    if (values.size() != 1) return usageError(streams.err, "id takes one TEXT (quote it)");
    return runOneQuery(request, streams, SearchMode::Identifier, QueryTexts{{}, {}, {}, values[0]->text});
}
