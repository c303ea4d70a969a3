// The commands of malvoran-cli, each run on a request that has passed the argument reader.
#pragma once

#include "cli/arguments.h"
#include "cli/cli.h"

int runConeCommand(const CliRequest& request, const CliStreams& streams);
int runIdCommand(const CliRequest& request, const CliStreams& streams);
// id --batch FILE|-, which runIdCommand hands on once the request has no TEXT.
int runIdBatchCommand(const CliRequest& request, const CliStreams& streams, const CliArgument& batchFile);
int runXmatchCommand(const CliRequest& request, const CliStreams& streams);
int runChartCommand(const CliRequest& request, const CliStreams& streams);
