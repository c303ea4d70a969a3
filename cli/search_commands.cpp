// The cone and id commands: one search read and checked as the dialog reads its fields. A batch
// of identifiers (id --batch) is cli/id_batch_command.cpp's.
#include <optional>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/cone_operands.h"
#include "cli/commands.h"
#include "cli/supplement_rows.h"
#include "query/field_text.h"
#include "query/search_query.h"
#include "search/run_query.h"
#include "search/supplement_join.h"
#include "table/star_columns.h"
#include "table/table_output.h"
#include "table/utf8.h"

namespace {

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
    const std::optional<SearchedCatalogues> catalogues = requestedCatalogues(request, streams.err);
    if (!catalogues) return kExitNoCatalog;
    const Catalog* catalog = &catalogues->catalog;
    const std::optional<Supplement>& supplement = catalogues->supplement;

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
            ? describeTable(request, "id",
                            "The stars carrying the identifier " + toUtf8(fieldTextAsRead(texts.identifier)))
            : describeTable(request, "cone", "Every star within the radius of the search centre, nearest first");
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
        return runIdBatchCommand(request, streams, *batch);
    }
    if (hasOption(request, L"--keep-unmatched")) return usageError(streams.err, "--keep-unmatched needs --batch FILE");
    if (hasOption(request, L"--output")) return usageError(streams.err, "--output needs --batch FILE");
    if (values.size() != 1) return usageError(streams.err, "id takes one TEXT (quote it)");
    return runOneQuery(request, streams, SearchMode::Identifier, QueryTexts{{}, {}, {}, values[0]->text});
}
