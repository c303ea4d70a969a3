// What every command shares: messages on stderr, usage errors, the catalogue in use and the
// columns of its tables.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/supplement.h"
#include "cli/arguments.h"
#include "cli/cli.h"
#include "present/catalogue_credit.h"
#include "query/search_query.h"
#include "table/input_window.h"
#include "table/table_output.h"

void writeText(std::FILE* stream, std::string_view bytes);

// "malvoran-cli: reason" and the usage lines on err; returns kExitBadInput.
int usageError(std::FILE* err, std::string_view reason);

// "malvoran-cli: reason" on err, for an input that cannot be read; returns kExitBadInput.
int inputError(std::FILE* err, std::string_view reason);

// The dialog's English message for the field whose text gives no query, on err; returns
// kExitBadInput.
int fieldRefused(std::FILE* err, QueryField field);

// Finishes the table: kExitResults when all of it was written, else "cannot write the results"
// on err and kExitWriteFailed.
int endResults(TableWriter& writer, std::FILE* err);

// The file --output names, opened under a temporary name beside it (a device or a pipe as it
// is), or nothing after "cannot create NAME (reason)" on err.
std::optional<OutputFile> openResultsFile(const CliArgument& output, std::FILE* err);

// The same as endResults for a table written into a file of --output's, put in place once whole; when any
// write failed the file is dropped and its name keeps what stood under it.
int endResultsInFile(TableWriter& writer, OutputFile& file, const std::string& name, std::FILE* err);

// The embedded catalogue, or the blob in the named file after a check of every record;
// nothing, with the reason on err, when it cannot serve.
std::optional<Catalog> useCatalog(const CliArgument* catalogFile, std::FILE* err);

// Whose stars the command shows, for its chart or table: the generated sample sky's own
// credit when the embedded catalogue is the sample, else Tycho-2's (a blob given with
// --catalog is taken for what its format says it is).
const CatalogueCredit& creditOfCatalogue(const CliRequest& request);

// The input an operand names, to be read a window at a time: the file it names, or standard
// input when there is none or it is "-"; with mapRegularFile, a regular file's windows mapped
// where the system allows it. Nothing, with the reason, when it cannot be opened.
std::optional<InputSource> openOperandInput(const CliArgument* operand, std::FILE* in, std::string& reason,
                                            bool mapRegularFile = false);

// The table format --format asks for (tsv when absent), or nothing with the reason.
std::optional<TableFormat> requestedFormat(const CliRequest& request, std::string& reason);

// A number read as the dialog reads a field, within [low, high], or nothing.
std::optional<double> optionNumber(const CliArgument& value, double low, double high);

// The Julian epoch that --epoch names, a year from 1000 to 3000, or nothing when it is not
// given. A value that is no such year is a usage error: reported on err, and refused is set.
std::optional<double> epochOption(const CliRequest& request, std::FILE* err, bool& refused);

// A table's name and sentence, with the catalogue's coordinate system and whose stars it shows.
TableDescription describeTable(const CliRequest& request, std::string name, std::string sentence);

// The export's columns, and with the supplement its two.
std::vector<OutputColumn> tableColumns(const std::optional<Supplement>& supplement);
