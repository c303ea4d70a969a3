// The cone and id commands: one search read and checked as the dialog reads its fields, or a
// batch of identifiers answered in one pass.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "present/field_messages.h"
#include "present/value_format.h"
#include "query/field_text.h"
#include "query/search_query.h"
#include "search/identifier_lookup.h"
#include "search/large_pages.h"
#include "search/run_query.h"
#include "table/input_text.h"
#include "table/star_columns.h"
#include "table/table_output.h"
#include "table/utf8.h"

namespace {

TableDescription describe(std::string name, std::string sentence) {
    TableDescription description{std::move(name), std::move(sentence), {catalogCoordinateSystem()}};
    return description;
}

// Runs one query of the mode on the operands' texts and writes its table.
int runOneQuery(const CliRequest& request, const CliStreams& streams, SearchMode mode, const QueryTexts& texts) {
    std::string reason;
    const std::optional<TableFormat> format = requestedFormat(request, reason);
    if (!format) return usageError(streams.err, reason);
    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;

    // A refused value gets the dialog's English message for its field.
    const QueryReading reading = readSearchQuery(mode, texts);
    if (!reading.query) return fieldRefused(streams.err, reading.failedField);
    const MatchList matches = runQuery(*catalog, *reading.query);

    const TableDescription description =
        mode == SearchMode::Identifier
            ? describe("id", "The stars carrying the identifier " + toUtf8(fieldTextAsRead(texts.identifier)))
            : describe("cone", "Every star within the radius of the search centre, nearest first");
    TableWriter writer = startTable(streams.out, *format, hasOption(request, L"--crlf"), exportColumns(), description);
    RowCells row;
    for (const Match& match : matches.entries) {
        clearRow(row);
        appendExportCells(row, readRecord(catalog->records + match.record), match, mode);
        writeRow(writer, row);
    }
    return endResults(writer, streams.err);
}

// One line of a batch: where it stands and its text as given.
struct BatchLine {
    uint64_t number;
    std::string_view text;
};

// The lines of the text, without their line ends; lines that are empty or hold only blanks
// are no queries.
std::vector<BatchLine> batchLines(std::string_view text) {
    std::vector<BatchLine> lines;
    reserveWithLargePages(lines, static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    uint64_t number = 0;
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

// The queries of lines first to end, each checked as a line of the format; they go to queries at
// the lines' own places. The result is the place of the first line refused and why, if any.
struct RefusedLine {
    size_t at = 0;
    std::string why;
};

std::optional<RefusedLine> readQueries(const std::vector<BatchLine>& lines, size_t first, size_t end, TableFormat format,
                                       std::vector<IdQuery>& queries, bool& asciiOnly) {
    for (size_t i = first; i < end; ++i) {
        const std::string_view text = lines[i].text;
        const std::optional<IdQuery> query = parseIdQuery(fieldTextAsRead(fromUtf8(text)));
        const std::string_view unfit = unfitForFormat(text, format);
        if (!query) return RefusedLine{i, toUtf8(fieldMessage(QueryField::Identifier).english)};
        if (!unfit.empty()) return RefusedLine{i, "the line " + std::string(unfit)};
        queries[i] = *query;
        for (char c : text) asciiOnly = asciiOnly && static_cast<unsigned char>(c) < 0x80;
    }
    return std::nullopt;
}

// The rows of queries first to end: each query's stars from hits (in query order, starting at
// hits[next]), and with keepUnmatched an empty row for a query no star carries.
void writeBatchRows(TableWriter& writer, const std::vector<BatchLine>& lines, const std::vector<IdentifierHit>& hits,
                    size_t next, size_t first, size_t end, bool keepUnmatched) {
    RowCells row;
    for (size_t q = first; q < end; ++q) {
        const bool matched = next < hits.size() && hits[next].query == q;
        if (!matched && keepUnmatched) {
            clearRow(row);
            appendCell(row, lines[q].text);
            for (size_t k = 0; k < kResultColumnCount; ++k) endCell(row);
            writeRow(writer, row);
        }
        for (; next < hits.size() && hits[next].query == q; ++next) {
            clearRow(row);
            appendCell(row, lines[q].text);
            appendExportCells(row, hits[next].star, Match{hits[next].record, 0}, SearchMode::Identifier);
            writeRow(writer, row);
        }
    }
}

int runIdBatch(const CliRequest& request, const CliStreams& streams, const CliArgument& batchFile) {
    std::string reason;
    const std::optional<TableFormat> format = requestedFormat(request, reason);
    if (!format) return usageError(streams.err, reason);
    const std::optional<InputText> input = readOperandText(&batchFile, streams.in, reason);
    if (!input) return inputError(streams.err, reason);

    // Every line is read and checked before the catalogue is searched; a long batch in two
    // halves at once, and the first line refused in either is the one reported.
    const std::vector<BatchLine> lines = batchLines(withoutByteOrderMark(input->bytes()));
    std::vector<IdQuery> queries;
    reserveWithLargePages(queries, lines.size());
    queries.resize(lines.size());
    const bool twoThreads = twoThreadsFor(lines.size());
    const size_t half = twoThreads ? lines.size() / 2 : lines.size();
    bool secondAsciiOnly = true;
    std::optional<RefusedLine> secondRefused;
    std::thread reader;
    if (twoThreads)
        reader = std::thread([&] {
            secondRefused = readQueries(lines, half, lines.size(), *format, queries, secondAsciiOnly);
        });
    OutputColumn queryColumn;
    queryColumn.name = "Query";
    queryColumn.ucd = "meta.id";
    queryColumn.description = "The identifier as given";
    std::optional<RefusedLine> refused = readQueries(lines, 0, half, *format, queries, queryColumn.asciiOnly);
    if (reader.joinable()) reader.join();
    if (!refused) refused = std::move(secondRefused);
    if (refused) {
        writeText(streams.err, input->name + ":" + std::to_string(lines[refused->at].number) + ": " + refused->why + "\n");
        return kExitBadInput;
    }
    queryColumn.asciiOnly = queryColumn.asciiOnly && secondAsciiOnly;

    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;
    const std::vector<IdentifierHit> hits = findByIdentifiers(*catalog, queries);

    std::vector<OutputColumn> columns = exportColumns();
    columns.insert(columns.begin(), queryColumn);
    const bool keepUnmatched = hasOption(request, L"--keep-unmatched");
    TableWriter writer =
        startTable(streams.out, *format, hasOption(request, L"--crlf"), std::move(columns),
                   describe("id_batch", std::string("The stars carrying each identifier, in the order given") +
                                            (keepUnmatched ? "; identifiers no star carries have empty star columns"
                                                           : "")));
    if (!twoThreads) {
        writeBatchRows(writer, lines, hits, 0, 0, queries.size(), keepUnmatched);
        return endResults(writer, streams.err);
    }
    // The second half's rows are made in memory while the first half's are written.
    const size_t secondHits = static_cast<size_t>(
        std::partition_point(hits.begin(), hits.end(), [&](const IdentifierHit& h) { return h.query < half; }) -
        hits.begin());
    TableWriter secondHalf = collectingWriter(writer);
    // Room for the half's rows at once (a row of a star is some 80 bytes, 160 in votable), so
    // that the text is not copied again as it grows.
    const size_t halfRows = (hits.size() - secondHits) + (keepUnmatched ? queries.size() - half : 0);
    secondHalf.pending.reserve(halfRows * (*format == TableFormat::Votable ? 192 : 112));
    preferLargePages(secondHalf.pending.data(), secondHalf.pending.capacity());
    std::thread helper(
        [&] { writeBatchRows(secondHalf, lines, hits, secondHits, half, queries.size(), keepUnmatched); });
    writeBatchRows(writer, lines, hits, 0, 0, half, keepUnmatched);
    helper.join();
    writeCollected(writer, secondHalf);
    return endResults(writer, streams.err);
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
    if (values.size() != 1) return usageError(streams.err, "id takes one TEXT (quote it)");
    return runOneQuery(request, streams, SearchMode::Identifier, QueryTexts{{}, {}, {}, values[0]->text});
}
