// Messages, usage errors, the choice of catalogue and the tables' columns for every command.
#include "cli/command_support.h"

#include <charconv>
#include <string>
#include <utility>

#include "catalog/catalog_check.h"
#include "catalog/file_mapping.h"
#include "cli/help_text.h"
#include "cli/supplement_rows.h"
#include "present/field_messages.h"
#include "query/field_text.h"
#include "table/star_columns.h"
#include "table/utf8.h"

void writeText(std::FILE* stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

int usageError(std::FILE* err, std::string_view reason) {
    writeText(err, "malvoran-cli: ");
    writeText(err, reason);
    writeText(err, "\n");
    writeText(err, kUsage);
    return kExitBadInput;
}

int inputError(std::FILE* err, std::string_view reason) {
    writeText(err, "malvoran-cli: ");
    writeText(err, reason);
    writeText(err, "\n");
    return kExitBadInput;
}

int fieldRefused(std::FILE* err, QueryField field) {
    writeText(err, toUtf8(fieldMessage(field).english) + "\n");
    return kExitBadInput;
}

int endResults(TableWriter& writer, std::FILE* err) {
    if (finishTable(writer)) return kExitResults;
    writeText(err, "malvoran-cli: cannot write the results\n");
    return kExitWriteFailed;
}

std::optional<OutputFile> openResultsFile(const CliArgument& output, std::FILE* err) {
    std::string reason;
    std::optional<OutputFile> file = openOutputFile(output.path, NonRegularName::WriteInto, reason);
    if (!file) writeText(err, "malvoran-cli: cannot create " + toUtf8(output.text) + " (" + reason + ")\n");
    return file;
}

int endResultsInFile(TableWriter& writer, OutputFile& file, const std::string& name, std::FILE* err) {
    if (finishTable(writer) && commitOutputFile(file)) return kExitResults;
    const std::string why = file.error.empty() ? "" : " (" + file.error + ")";
    discardOutputFile(file);
    writeText(err, "malvoran-cli: cannot write the results to " + name + why + "\n");
    return kExitWriteFailed;
}

const CatalogueCredit& creditOfCatalogue(const CliRequest& request) {
    if (optionValue(request, L"--catalog") != nullptr) return kTycho2Credit;
    return catalogueCredit(kEmbeddedCatalogue.origin);
}

std::optional<Catalog> useCatalog(const CliArgument* catalogFile, std::FILE* err) {
    if (catalogFile == nullptr) {
        if (std::optional<Catalog> embedded = loadCatalog()) return embedded;
        writeText(err, "malvoran-cli: the embedded catalog is missing or damaged\n");
        return std::nullopt;
    }
    const std::string name = toUtf8(catalogFile->text);
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(catalogFile->path, statusError);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        writeText(err, "malvoran-cli: " + name + " is not a regular file\n");
        return std::nullopt;
    }
    // A copy of the process's own: another program truncating the file meanwhile cannot
    // fault the searches, and the deep check below holds for the bytes they read.
    std::optional<BlobBytes> blob = copyFileIntoMemory(catalogFile->path);
    if (!blob) {
        writeText(err, "malvoran-cli: cannot read the catalog file " + name + "\n");
        return std::nullopt;
    }
    std::optional<Catalog> catalog = validateCatalogBlob(blob->data, blob->size);
    if (!catalog) {
        char size[24];
        std::to_chars_result done = std::to_chars(size, size + sizeof size, kBlobBytes);
        writeText(err, "malvoran-cli: " + name + " is not a catalog blob (" +
                           std::string(size, done.ptr) + " bytes with a valid cell index)\n");
        return std::nullopt;
    }
    // A file from outside gets every record checked once; the embedded catalogue was checked
    // when it was built.
    if (std::optional<CatalogFault> fault = findCatalogFault(*catalog)) {
        writeText(err, "malvoran-cli: " + name + " is not a valid catalog: record " + std::to_string(fault->record) +
                           ": " + fault->rule + "\n");
        return std::nullopt;
    }
    return catalog;
}

std::optional<InputSource> openOperandInput(const CliArgument* operand, std::FILE* in, std::string& reason,
                                            bool mapRegularFile) {
    if (operand == nullptr || operand->text == L"-") return openInput(nullptr, "<stdin>", in, reason);
    return openInput(&operand->path, toUtf8(operand->text), in, reason, mapRegularFile);
}

std::optional<TableFormat> requestedFormat(const CliRequest& request, std::string& reason) {
    const CliArgument* value = optionValue(request, L"--format");
    if (value == nullptr) return TableFormat::Tsv;
    if (std::optional<TableFormat> format = tableFormatNamed(value->text)) return format;
    reason = "--format takes tsv, csv, ecsv or votable, not " + toUtf8(value->text);
    return std::nullopt;
}

std::optional<double> optionNumber(const CliArgument& value, double low, double high) {
    return parseNumberFieldText(value.text, low, high);
}

std::optional<double> epochOption(const CliRequest& request, std::FILE* err, bool& refused) {
    constexpr double kEarliestEpoch = 1000, kLatestEpoch = 3000;
    refused = false;
    const CliArgument* epoch = optionValue(request, L"--epoch");
    if (epoch == nullptr) return std::nullopt;
    const std::optional<double> year = optionNumber(*epoch, kEarliestEpoch, kLatestEpoch);
    if (!year) {
        usageError(err, "--epoch takes a YEAR from 1000 to 3000, not " + toUtf8(epoch->text));
        refused = true;
    }
    return year;
}

TableDescription describeTable(const CliRequest& request, std::string name, std::string sentence) {
    return TableDescription{std::move(name), std::move(sentence), {catalogCoordinateSystem()},
                            creditOfCatalogue(request)};
}

std::vector<OutputColumn> tableColumns(const std::optional<Supplement>& supplement) {
    std::vector<OutputColumn> columns = exportColumns();
    if (supplement) {
        const std::vector<OutputColumn> more = supplementColumns();
        columns.insert(columns.end(), more.begin(), more.end());
    }
    return columns;
}
