// What every command shares: messages on stderr, usage errors and the catalogue in use.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "catalog/catalog.h"
#include "cli/cli.h"

void writeText(std::FILE* stream, std::string_view bytes);

// "malvoran-cli: reason" and the usage lines on err; returns kExitBadInput.
int usageError(std::FILE* err, std::string_view reason);

// The embedded catalogue, or the blob in the named file after a check of every record;
// nothing, with the reason on err, when it cannot serve.
std::optional<Catalog> useCatalog(const CliArgument* catalogFile, std::FILE* err);
