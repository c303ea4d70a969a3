// The command line: arguments, the catalogue in use, one search, and the table on stdout.
#include "cli/cli.h"

#include <charconv>
#include <optional>

#include "catalog/catalog.h"
#include "catalog/catalog_check.h"
#include "cli/chart_command.h"
#include "cli/file_mapping.h"
#include "cli/utf8.h"
#include "present/export_table.h"
#include "present/field_messages.h"
#include "search/search_query.h"

namespace {

constexpr char kUsage[] =
    "usage: malvoran-cli [--crlf] [--catalog FILE] cone RA DEC RADIUS\n"
    "       malvoran-cli [--crlf] [--catalog FILE] id TEXT\n";

constexpr char kHelp[] =
    "\n"
    "Looks up stars in the Tycho-2 catalog carried by the program and prints the matches as\n"
    "a tab-separated table, exactly as the dialog's \"Copy table\" gives it: a header line,\n"
    "then one line per star.\n"
    "\n"
    "  cone RA DEC RADIUS  every star within RADIUS of the sky position RA, DEC, nearest\n"
    "                      first; all in degrees: RA 0 to 360, DEC -90 to 90, RADIUS 0.01\n"
    "                      to 5, bounds included, with \".\" or \",\" as the decimal point\n"
    "  id TEXT             the star or stars with a Tycho identifier (\"TYC 9502-209-1\") or\n"
    "                      a Hipparcos number (\"HIP 1007\"), given as one argument\n"
    "\n"
    "  --crlf              end every line with CR LF instead of LF\n"
    "  --catalog FILE      search a catalog blob file instead of the embedded catalog; every\n"
    "                      record of it is checked first (in range, in its cell, in order)\n"
    "  --help, -h          show this help\n"
    "\n"
    "Columns: TYC, HIP, RA_ICRS_deg and Dec_ICRS_deg (8 decimals), BT_mag, VT_mag,\n"
    "Separation_arcmin (empty for an id search), PM_RAcosDec_mas_yr, PM_Dec_mas_yr. An absent\n"
    "value is an empty field. Numbers use \".\"; the output is UTF-8.\n"
    "\n"
    "Exit status: 0 the table was printed (only the header when nothing matches); 1 it could\n"
    "not be written; 2 a usage error or a value out of range, with the reason on stderr; 3 the\n"
    "catalog cannot be used.\n";

enum class Command { None, Cone, Id, Chart };

struct Request {
    Command command = Command::None;
    std::vector<const CliArgument*> operands;  // after the command word
    const CliArgument* catalogFile = nullptr;  // --catalog FILE
    bool crlf = false;
    bool help = false;
    ChartOptions chart;  // --output, --epoch, --labels, --dark
};

void writeText(std::FILE* stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

int usageError(std::FILE* err, std::string_view reason) {
    writeText(err, "malvoran-cli: ");
    writeText(err, reason);
    writeText(err, "\n");
    writeText(err, kUsage);
    writeText(err, kChartUsage);
    return kExitBadInput;
}

// Options may stand anywhere; an argument is an option only when it begins with "--", so a
// negative declination such as -30 is a value.
std::optional<Request> readRequest(const std::vector<CliArgument>& arguments, std::string& reason) {
    Request request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& text = arguments[i].text;
        if (text == L"--help" || text == L"-h") {
            request.help = true;
        } else if (text == L"--crlf") {
            request.crlf = true;
        } else if (text == L"--catalog") {
            if (++i == arguments.size()) {
                reason = "--catalog needs a FILE";
                return std::nullopt;
            }
            request.catalogFile = &arguments[i];
        } else if (ChartOptionReading chart = readChartOption(arguments, i, request.chart, reason);
                   chart != ChartOptionReading::NotAChartOption) {
            if (chart == ChartOptionReading::MissingValue) return std::nullopt;
        } else if (text.starts_with(L"--")) {
            reason = "unknown option " + toUtf8(text);
            return std::nullopt;
        } else if (request.command == Command::None) {
            if (text == L"cone") {
                request.command = Command::Cone;
            } else if (text == L"id") {
                request.command = Command::Id;
            } else if (text == L"chart") {
                request.command = Command::Chart;
            } else {
                reason = "unknown command " + toUtf8(text);
                return std::nullopt;
            }
        } else {
            request.operands.push_back(&arguments[i]);
        }
    }
    if (request.help) return request;
    if (request.command == Command::None) {
        reason = "no command given";
        return std::nullopt;
    }
    if (request.command != Command::Chart && request.chart.anyGiven()) {
        reason = "--output, --epoch, --labels and --dark go with chart";
        return std::nullopt;
    }
    const size_t wanted = request.command == Command::Id ? 1 : 3;
    if (request.operands.size() != wanted) {
        reason = request.command == Command::Cone    ? "cone takes RA DEC RADIUS"
                 : request.command == Command::Chart ? "chart takes RA DEC RADIUS"
                                                     : "id takes one TEXT (quote it)";
        return std::nullopt;
    }
    return request;
}

// The embedded catalogue, or the blob in the named file; nothing, with the reason on err,
// when it cannot serve.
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
    std::optional<BlobBytes> blob = mapFileReadOnly(catalogFile->path);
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

// The table of the results, written in pieces so that a large result never needs the whole
// text in memory at once.
bool writeTable(std::FILE* out, const ResultRows& rows, bool crlf) {
    constexpr size_t kChunkBytes = 1 << 16;
    std::wstring line = kExportHeaderLine;
    std::string bytes;
    const size_t count = rows.matches->size();
    for (size_t row = 0;; ++row) {
        if (!crlf) {
            line.resize(line.size() - 2);  // every line ends in CR LF, and no field holds either
            line += L'\n';
        }
        appendUtf8(bytes, line);
        if (bytes.size() >= kChunkBytes || row == count) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
            bytes.clear();
        }
        if (row == count) break;
        line.clear();
        appendExportLine(line, rows, row);
    }
    return std::fflush(out) == 0;
}

}  // namespace

int runCli(const std::vector<CliArgument>& arguments, std::FILE* out, std::FILE* err) {
    std::string reason;
    std::optional<Request> request = readRequest(arguments, reason);
    if (!request) return usageError(err, reason);
    if (request->help) {
        writeText(out, kUsage);
        writeText(out, kChartUsage);
        writeText(out, kHelp);
        writeText(out, kChartHelp);
        return std::fflush(out) == 0 ? kExitResults : kExitWriteFailed;
    }

    const std::optional<Catalog> catalog = useCatalog(request->catalogFile, err);
    if (!catalog) return kExitNoCatalog;
    if (request->command == Command::Chart) return runChartCommand(*catalog, request->operands, request->chart, out, err);

    // The values are read and checked as the dialog reads its fields; a refused value gets the
    // dialog's English message for its field.
    const bool byIdentifier = request->command == Command::Id;
    const std::vector<const CliArgument*>& values = request->operands;
    const QueryTexts texts = byIdentifier ? QueryTexts{{}, {}, {}, values[0]->text}
                                          : QueryTexts{values[0]->text, values[1]->text, values[2]->text, {}};
    const QueryReading reading = readSearchQuery(byIdentifier ? SearchMode::Identifier : SearchMode::SkyRegion, texts);
    if (!reading.query) {
        writeText(err, toUtf8(fieldMessage(reading.failedField).english) + "\n");
        return kExitBadInput;
    }
    const MatchList matches = runQuery(*catalog, *reading.query);

    if (!writeTable(out, ResultRows{catalog->records, &matches, reading.query->mode}, request->crlf)) {
        writeText(err, "malvoran-cli: cannot write the results\n");
        return kExitWriteFailed;
    }
    return kExitResults;
}
