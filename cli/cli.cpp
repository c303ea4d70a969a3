// The command line: the arguments read, then the command they name.
#include "cli/cli.h"

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/help_text.h"

int runCli(const std::vector<CliArgument>& arguments, const CliStreams& streams) {
    std::string reason;
    std::optional<CliRequest> request = readRequest(arguments, reason);
    if (!request) return usageError(streams.err, reason);
    if (request->version) {
        writeText(streams.out, versionLine());
        return std::fflush(streams.out) == 0 ? kExitResults : kExitWriteFailed;
    }
    if (request->help) {
        writeText(streams.out, versionLine());
        writeText(streams.out, kUsage);
        writeText(streams.out, kHelp);
        // A help longer than the stream's buffer fails in fwrite, not in fflush: both count.
        if (std::fflush(streams.out) == 0 && !std::ferror(streams.out)) return kExitResults;
        writeText(streams.err, "malvoran-cli: cannot write the help\n");
        return kExitWriteFailed;
    }
    switch (request->command) {
    case Command::Cone:
        return runConeCommand(*request, streams);
    case Command::Id:
        return runIdCommand(*request, streams);
    case Command::Xmatch:
        return runXmatchCommand(*request, streams);
    case Command::Chart:
        return runChartCommand(*request, streams);
    default:  // readRequest returns a request with a command or with help
        return usageError(streams.err, "no command given");
    }
}
