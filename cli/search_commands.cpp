// The cone and id commands: one search read and checked as the dialog reads its fields, or a
// batch of identifiers answered in one pass.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "cli/command_support.h"
#include "cli/cone_operands.h"
#include "cli/commands.h"
#include "cli/supplement_rows.h"
#include "present/field_messages.h"
#include "present/value_format.h"
#include "query/field_text.h"
#include "query/search_query.h"
#include "search/identifier_lookup.h"
#include "search/large_pages.h"
#include "search/run_on_threads.h"
#include "search/run_query.h"
#include "table/input_window.h"
#include "table/message_bytes.h"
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
void noteSupplementOnly(const Supplement& supplement, const std::vector<IdQuery>& queries,
                        const std::vector<IdentifierHit>& mainHits, std::FILE* err) {
    std::vector<bool> answered(queries.size(), false);
    for (const IdentifierHit& hit : mainHits) answered[hit.query] = true;
    for (const IdentifierHit& hit : findByIdentifiers(supplement.stars, queries))
        if (!answered[hit.query]) writeText(err, supplementOnlyNote(hit.star));
}

// One line of a batch: where it stands and its text as given.
struct BatchLine {
    uint64_t number;
    std::string_view text;
};

// The lines of the text, without their line ends, numbered on from linesBefore; lines that are
// empty or hold only blanks are no queries.
std::vector<BatchLine> batchLines(std::string_view text, uint64_t linesBefore = 0) {
    std::vector<BatchLine> lines;
    reserveWithLargePages(lines, countLineEnds(text) + 1);
    uint64_t number = linesBefore;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        lines.push_back(BatchLine{number, line});
    }
    return lines;
}

// From this many lines on, a batch is read, and its table written, by two threads, each taking
// half of the lines.
constexpr size_t kLinesForTwoThreads = 20000;

bool twoThreadsFor(size_t lineCount) {
    return lineCount >= kLinesForTwoThreads && std::thread::hardware_concurrency() >= 2;
}

// The place of a line refused and why.
struct RefusedLine {
    size_t at = 0;
    std::string why;
};

// The queries of lines first to end, each checked as a line of the format; they go to queries at
// the lines' own places. The result is the first line refused, if any.
std::optional<RefusedLine> readQueries(const std::vector<BatchLine>& lines, size_t first, size_t end, TableFormat format,
                                       std::vector<IdQuery>& queries, bool& asciiOnly) {
    for (size_t i = first; i < end; ++i) {
        const std::string_view text = lines[i].text;
        const std::optional<IdQuery> query = parseIdQuery(fieldTextAsRead(fromUtf8(text)));
        const std::string_view unfit = unfitForFormat(text, format);
        if (text.find('\r') != std::string_view::npos)
            return RefusedLine{i, "the lines end in CR alone (as on the classic Mac OS); only LF or CR LF line ends are read"};
        if (!query) return RefusedLine{i, toUtf8(fieldMessage(QueryField::Identifier).english)};
        if (!unfit.empty()) return RefusedLine{i, "the line " + std::string(unfit)};
        queries[i] = *query;
        for (char c : text) asciiOnly = asciiOnly && static_cast<unsigned char>(c) < 0x80;
    }
    return std::nullopt;
}

// The rows of queries first to end: each query's stars from hits (in query order, starting at
// hits[next]), and with keepUnmatched an empty row for a query no star carries.
void writeBatchRows(TableWriter& writer, const std::vector<BatchLine>& lines, const std::vector<SourcedHit>& hits,
                    const std::optional<Supplement>& supplement, size_t next, size_t first, size_t end,
                    bool keepUnmatched) {
    RowCells row;
    const size_t starCells = kResultColumnCount + (supplement ? 2 : 0);
    for (size_t q = first; q < end; ++q) {
        const bool matched = next < hits.size() && hits[next].hit.query == q;
        if (!matched && keepUnmatched) {
            clearRow(row);
            appendCell(row, lines[q].text);
            for (size_t k = 0; k < starCells; ++k) endCell(row);
            writeRow(writer, row);
        }
        for (; next < hits.size() && hits[next].hit.query == q; ++next) {
            const IdentifierHit& hit = hits[next].hit;
            clearRow(row);
            appendCell(row, lines[q].text);
            appendExportCells(row, hit.star, Match{hit.record, 0}, SearchMode::Identifier);
            if (supplement)
                appendSourceCells(row, hits[next].source, hpOfSource(&*supplement, hits[next].source, hit.record));
            writeRow(writer, row);
        }
    }
}

// A batch is checked, then answered and written, a window of the input at a time: at most this
// many lines in at most kBatchWindowBytes (room for half a million identifiers of 32 bytes), so
// that memory holds one part's queries and rows whatever the length of the list.
constexpr uint64_t kLinesPerPart = 500'000;
constexpr size_t kBatchWindowBytes = size_t{16} << 20;

// One part of a batch: its lines and their queries, checked.
struct BatchPart {
    std::vector<BatchLine> lines;
    std::vector<IdQuery> queries;
    bool asciiOnly = true;  // every line is ASCII
};

// The lines of a part read and checked (a long part in two halves at once, the first line
// refused in either being the one reported), or nothing after the first refused on err.
std::optional<BatchPart> checkBatchPart(std::string_view partText, uint64_t linesBefore, TableFormat format,
                                        const std::string& name, std::FILE* err) {
    BatchPart part;
    part.lines = batchLines(partText, linesBefore);
    const std::vector<BatchLine>& lines = part.lines;
    std::vector<IdQuery>& queries = part.queries;
    reserveWithLargePages(queries, lines.size());
    queries.resize(lines.size());
    const bool twoThreads = twoThreadsFor(lines.size());
    const size_t half = twoThreads ? lines.size() / 2 : lines.size();
    bool secondAsciiOnly = true;
    std::optional<RefusedLine> secondRefused;
    std::optional<RefusedLine> refused;
    auto readFirstHalf = [&] { refused = readQueries(lines, 0, half, format, queries, part.asciiOnly); };
    if (twoThreads) {
        runBeside(readFirstHalf, [&] {
            secondRefused = readQueries(lines, half, lines.size(), format, queries, secondAsciiOnly);
        });
    } else {
        readFirstHalf();
    }
    if (!refused) refused = std::move(secondRefused);
    if (refused) {
        writeText(err, escapedForMessage(name + ":" + std::to_string(lines[refused->at].number) + ": " + refused->why) +
                           "\n");
        return std::nullopt;
    }
    part.asciiOnly = part.asciiOnly && secondAsciiOnly;
    return part;
}

// What a part is answered from, and how.
struct BatchSources {
    const Catalog& catalog;
    const std::optional<Supplement>& supplement;
    const std::optional<Supplement>& noteFrom;  // names on err the identifiers only it carries
    bool keepUnmatched;
    TableFormat format;
};

// The rows of one part: its queries answered, then written in their order.
void answerBatchPart(TableWriter& writer, const BatchPart& part, const BatchSources& sources, std::FILE* err) {
    const std::vector<BatchLine>& lines = part.lines;
    const std::vector<IdQuery>& queries = part.queries;
    const std::optional<Supplement>& supplement = sources.supplement;
    const bool keepUnmatched = sources.keepUnmatched;
    const std::vector<IdentifierHit> mainHits = findByIdentifiers(sources.catalog, queries);
    const std::vector<SourcedHit> hits = joinBatchAnswers(
        mainHits, supplement ? findByIdentifiers(supplement->stars, queries) : std::vector<IdentifierHit>{});
    if (sources.noteFrom) noteSupplementOnly(*sources.noteFrom, queries, mainHits, err);
    if (!twoThreadsFor(lines.size())) {
        writeBatchRows(writer, lines, hits, supplement, 0, 0, queries.size(), keepUnmatched);
        return;
    }
    const size_t half = lines.size() / 2;
    // The second half's rows are made in memory while the first half's are written.
    const size_t secondHits = static_cast<size_t>(
        std::partition_point(hits.begin(), hits.end(), [&](const SourcedHit& h) { return h.hit.query < half; }) -
        hits.begin());
    TableWriter secondHalf = collectingWriter(writer);
    // Room for the half's rows at once (a row of a star is some 80 bytes, 160 in votable), so
    // that the text is not copied again as it grows.
    const size_t halfRows = (hits.size() - secondHits) + (keepUnmatched ? queries.size() - half : 0);
    secondHalf.pending.reserve(halfRows * (sources.format == TableFormat::Votable ? 192 : 112));
    preferLargePages(secondHalf.pending.data(), secondHalf.pending.capacity());
    runBeside([&] { writeBatchRows(writer, lines, hits, supplement, 0, 0, half, keepUnmatched); },
              [&] {
                  writeBatchRows(secondHalf, lines, hits, supplement, secondHits, half, queries.size(),
                                 keepUnmatched);
              });
    writeCollected(writer, secondHalf);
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
    for (const BatchLine& line : part.lines) {
        if (std::all_of(line.text.begin(), line.text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        writeText(err, escapedForMessage(name + ":" + std::to_string(line.number) +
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
    const BatchSources sources{*catalog, supplement, noteFrom, keepUnmatched, *format};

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
