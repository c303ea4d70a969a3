// The id --batch command: a list of identifiers read and checked a window at a time, each part
// answered in one pass over the catalogue and written in the order of its lines.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "cli/batch_rows.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/supplement_rows.h"
#include "present/field_messages.h"
#include "query/field_text.h"
#include "query/identifier_query.h"
#include "search/identifier_lookup.h"
#include "search/run_on_threads.h"
#include "table/input_window.h"
#include "table/message_bytes.h"
#include "table/slices_in_order.h"
#include "table/table_output.h"
#include "table/utf8.h"

namespace {

// The batch's identifiers that the main catalogue does not carry and the supplement does, each
// noted on stderr as for one identifier.
void noteSupplementOnly(const BatchAnswers& fromSupplement, const BatchAnswers& fromMain, std::FILE* err) {
    std::vector<const BatchRecord*> records;
    for (size_t q = 0; q < queryCountOf(fromMain); ++q)
        if (!answered(fromMain, q))
            for (const BatchRecord* r : recordsOf(fromSupplement, q, records))
                writeText(err, supplementOnlyNote(r->star));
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
struct ListFilledInPlace {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    std::unique_ptr<std::byte[]> bytes;  // room for the elements, left uncleared
    size_t size = 0;                     // the elements the list holds
};

// A list of `size` elements, none of them written yet.
template <class T>
ListFilledInPlace<T> listFilledInPlace(size_t size) {
    return ListFilledInPlace<T>{std::unique_ptr<std::byte[]>(new std::byte[size * sizeof(T)]), size};
}

template <class T>
T* elementsOf(const ListFilledInPlace<T>& list) {
    return std::launder(reinterpret_cast<T*>(list.bytes.get()));
}

template <class T>
void putAt(ListFilledInPlace<T>& list, size_t i, const T& value) {
    std::construct_at(elementsOf(list) + i, value);
}

// Elements from..from + count moved to `to`, below them.
template <class T>
void moveDown(ListFilledInPlace<T>& list, size_t from, size_t count, size_t to) {
    std::memmove(elementsOf(list) + to, elementsOf(list) + from, count * sizeof(T));
}

template <class T>
std::span<const T> allOf(const ListFilledInPlace<T>& list) {
    return {elementsOf(list), list.size};
}

// One part of a batch: its text, the lines that hold queries and their queries, checked.
struct BatchPart {
    std::string_view text;
    uint64_t linesBefore = 0;                   // the lines of the input before the part's
    ListFilledInPlace<std::string_view> lines;  // each without its line end
    ListFilledInPlace<IdQuery> queries;
    bool asciiOnly = true;  // every line is ASCII
};

// The number of the part's line k in the input, counted when a message needs it.
uint64_t lineNumberOf(const BatchPart& part, size_t k) {
    const std::string_view line = elementsOf(part.lines)[k];
    return part.linesBefore +
           countLineEnds(part.text.substr(0, static_cast<size_t>(line.data() - part.text.data()))) + 1;
}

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
    BatchPart part{partText, linesBefore, listFilledInPlace<std::string_view>(places),
                   listFilledInPlace<IdQuery>(places)};
    runOnThreads(threads, [&](unsigned j) {
        TextRun& run = runs[j];
        size_t at = run.queriesBefore;
        bool asciiOnly = true;
        IdQuery query;
        std::wstring wide;
        forEachLine(run.text, [&](std::string_view line) {
            if (run.refused || !holdsQuery(line)) return;
            putAt(part.lines, at, line);
            bool ascii = true;
            for (char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (std::optional<std::string> why = readQuery(line, ascii, format, wide, query)) {
                run.refused = RefusedLine{at, std::move(*why)};
                return;
            }
            putAt(part.queries, at, query);
            asciiOnly = asciiOnly && ascii;
            ++at;
        });
        run.queries = at - run.queriesBefore;
        run.asciiOnly = asciiOnly;
    });
    for (const TextRun& run : runs) {
        if (run.refused) {
            writeText(err, escapedForMessage(name + ":" + std::to_string(lineNumberOf(part, run.refused->at)) + ": " +
                                             run.refused->why) +
                               "\n");
            return std::nullopt;
        }
        part.asciiOnly = part.asciiOnly && run.asciiOnly;
    }
    size_t queryCount = 0;
    for (const TextRun& run : runs) {
        if (run.queriesBefore != queryCount) {
            moveDown(part.lines, run.queriesBefore, run.queries, queryCount);
            moveDown(part.queries, run.queriesBefore, run.queries, queryCount);
        }
        queryCount += run.queries;
    }
    // The lists then end after the last query.
    part.lines.size = queryCount;
    part.queries.size = queryCount;
    return part;
}

// What a part is answered from, and how.
struct BatchSources {
    const Catalog& catalog;
    const std::optional<Supplement>& supplement;
    const std::optional<Supplement>& noteFrom;  // names on err the identifiers only it carries
    bool keepUnmatched;
};

// The rows of a part written in slices of this many queries: a long part's by several threads,
// each making a slice in a buffer of its own, the slices written in order as they are ready.
constexpr size_t kSliceQueries = 2048;

// The rows of one part: its queries answered, then written in their order.
void answerBatchPart(TableWriter& writer, const BatchPart& part, const BatchSources& sources, std::FILE* err) {
    const std::optional<Supplement>& supplement = sources.supplement;
    const IdentifierBatch batch = numberIdentifiers(allOf(part.queries));
    const BatchAnswers main = answerBatch(sources.catalog, batch);
    std::optional<BatchAnswers> fromSupplement;
    if (supplement) fromSupplement = answerBatch(supplement->stars, batch);
    if (sources.noteFrom) noteSupplementOnly(answerBatch(sources.noteFrom->stars, batch), main, err);
    const BatchRows rows = batchRows(allOf(part.lines), main, fromSupplement ? &*fromSupplement : nullptr,
                                     supplement ? &*supplement : nullptr, sources.keepUnmatched, writer.format,
                                     writer.crlf);
    const size_t queryCount = part.queries.size;
    const unsigned threads = threadsFor(queryCount);
    if (threads == 1) {
        writeBatchRows(rows, writer, 0, queryCount);
        return;
    }
    // A ring of twice as many buffers as threads, so that a thread seldom waits for a free one.
    writeSlicesInOrder(
        writer, (queryCount + kSliceQueries - 1) / kSliceQueries, threads, size_t{2} * threads,
        [&](TableWriter& buffer, size_t slice) {
            writeBatchRows(rows, buffer, slice * kSliceQueries, std::min(queryCount, (slice + 1) * kSliceQueries));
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
    for (size_t k = 0; k < part.lines.size; ++k) {
        const std::string_view line = elementsOf(part.lines)[k];
        if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        writeText(err, escapedForMessage(name + ":" + std::to_string(lineNumberOf(part, k)) +
                                         ": the line holds more than ASCII, which the Query column's type, declared "
                                         "from the first lines of a stream, cannot carry (read the list from a file, "
                                         "or use --format ecsv)") +
                           "\n");
        break;
    }
}

}  // namespace

int runIdBatchCommand(const CliRequest& request, const CliStreams& streams, const CliArgument& batchFile) {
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

    const std::optional<SearchedCatalogues> catalogues = requestedCatalogues(request, streams.err);
    if (!catalogues) return kExitNoCatalog;
    const Catalog* catalog = &catalogues->catalog;
    const std::optional<Supplement>& supplement = catalogues->supplement;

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
                            describeTable(request, "id_batch",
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

