// The cone and id commands: one search read and checked as the dialog reads its fields.
#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/table_output.h"
#include "cli/utf8.h"
#include "present/field_messages.h"
#include "search/search_query.h"

namespace {

// Runs one query of the mode on the operands' texts and writes its table.
int runOneQuery(const CliRequest& request, const CliStreams& streams, SearchMode mode, const QueryTexts& texts) {
    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;

    // A refused value gets the dialog's English message for its field.
    const QueryReading reading = readSearchQuery(mode, texts);
    if (!reading.query) {
        writeText(streams.err, toUtf8(fieldMessage(reading.failedField).english) + "\n");
        return kExitBadInput;
    }
    const MatchList matches = runQuery(*catalog, *reading.query);

    if (!writeTable(streams.out, ResultRows{catalog->records, &matches, mode}, hasOption(request, L"--crlf"))) {
        writeText(streams.err, "malvoran-cli: cannot write the results\n");
        return kExitWriteFailed;
    }
    return kExitResults;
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
    if (values.size() != 1) return usageError(streams.err, "id takes one TEXT (quote it)");
    return runOneQuery(request, streams, SearchMode::Identifier, QueryTexts{{}, {}, {}, values[0]->text});
}
