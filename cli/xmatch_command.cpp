// The xmatch command: a table of targets read and checked whole, then matched against the
// catalogue and written a part at a time, each target's own columns before its star's.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/supplement_rows.h"
#include "cli/xmatch_rows.h"
#include "present/value_format.h"
#include "search/cross_match.h"
#include "search/proper_motion.h"
#include "table/input_text.h"
#include "table/message_bytes.h"
#include "table/star_columns.h"
#include "table/table_output.h"
#include "table/table_reader.h"
#include "table/utf8.h"

namespace {

// Step one, the options of the request, or nothing after a usage error on err.
std::optional<XmatchOptions> readXmatchOptions(const CliRequest& request, std::FILE* err) {
    XmatchOptions o;
    std::string reason;
    const std::optional<TableFormat> format = requestedFormat(request, reason);
    if (!format) {
        usageError(err, reason);
        return std::nullopt;
    }
    o.format = *format;
    o.crlf = hasOption(request, L"--crlf");
    o.keepUnmatched = hasOption(request, L"--keep-unmatched");
    o.supplement = hasOption(request, L"--supplement");
    o.settings.everyStar = hasOption(request, L"--all");
    if (const CliArgument* radius = optionValue(request, L"--radius")) {
        const std::optional<double> value = optionNumber(*radius, 0, kLargestMatchRadiusArcsec);
        if (!value || *value <= 0) {
            usageError(err, "--radius takes ARCSEC, greater than 0 and at most 18000, not " + toUtf8(radius->text));
            return std::nullopt;
        }
        o.settings.radiusArcsec = *value;
    }
    bool refused = false;
    if (const std::optional<double> value = epochOption(request, err, refused)) {
        o.epochYear = *value;
        o.settings.atEpoch = true;
        o.settings.years = yearsSinceJ2000(*value);
    } else if (refused) {
        return std::nullopt;
    }
    if (const CliArgument* name = optionValue(request, L"--ra")) o.raName = toUtf8(name->text);
    if (const CliArgument* name = optionValue(request, L"--dec")) o.decName = toUtf8(name->text);
    return o;
}

std::string numberText(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A problem of a line of the input on err: "FILE:LINE: column NAME: reason", the input's bytes
// in it escaped.
int lineProblem(std::FILE* err, const std::string& file, uint64_t line, const std::string& column,
                std::string_view reason) {
    std::string message = file + ":" + std::to_string(line) + ": ";
    if (!column.empty()) message += "column " + column + ": ";
    message += reason;
    writeText(err, escapedForMessage(message) + "\n");
    return kExitBadInput;
}

// A problem of the table's header or columns on err, as a usage error that shows the header.
void headerProblem(std::FILE* err, std::string_view text, const std::string& file, const TableProblem& problem) {
    const std::string header(shownHeaderLine(text));
    std::string message = file + ": ";
    if (!problem.column.empty()) message += "column " + problem.column + ": ";
    if (!header.empty()) message += problem.reason + "; the header is: " + header;
    else message += problem.reason;
    usageError(err, escapedForMessage(message));
}

// Step two, the layout of the table of targets, or nothing after its first problem on err: a
// problem of the columns as a usage error, one of a line as "FILE:LINE: ...".
std::optional<TableLayout> readLayout(std::string_view text, const XmatchOptions& o, const std::string& file,
                                      std::FILE* err) {
    TableProblem problem;
    std::optional<TableLayout> layout = readTableLayout(text, o.raName, o.decName, problem);
    if (layout) return layout;
    if (problem.line != 0) lineProblem(err, file, problem.line, problem.column, problem.reason);
    else headerProblem(err, text, file, problem);
    return std::nullopt;
}

// The targets are matched and written a part at a time, so that memory holds one part's
// targets, pairs and rows whatever the length of the list.
constexpr size_t kTargetsPerPart = 1'000'000;

// Where a part of the rows starts in the text, and on which line.
struct PartStart {
    size_t at;
    uint64_t line;
};

// The parts of the table's rows, each from its start to the next one's (the last to the
// text's end), and the number of rows in all. The first part's rows are kept from the check,
// so a list of one part is read once.
struct TablePlan {
    std::vector<PartStart> parts;
    uint64_t rowCount = 0;
    TargetRows firstRows;
};

// Step two and a half, every row read and checked, none kept: the plan of the parts, or
// nothing after the first problem of a line on err.
std::optional<TablePlan> checkEveryRow(std::string_view text, const TableLayout& layout, const std::string& file,
                                       std::FILE* err) {
    TablePlan plan;
    TableScan scan = scanOfLayout(layout, text, layout.bodyStart, layout.bodyLine);
    for (;;) {
        const PartStart start{scan.at, scan.line};
        TableProblem problem;
        const std::optional<TargetRows> rows = readTargetRowsPart(text, layout, scan, kTargetsPerPart, problem);
        if (!rows) {
            lineProblem(err, file, problem.line, problem.column, problem.reason);
            return std::nullopt;
        }
        const size_t count = rows->size();
        if (count == 0) return plan;
        if (plan.parts.empty()) plan.firstRows = std::move(*rows);
        plan.parts.push_back(start);
        plan.rowCount += count;
        if (count < kTargetsPerPart) return plan;
    }
}

// A carriage return not followed by a line feed, which the reader keeps inside a value.
bool holdsLoneCarriageReturn(std::string_view text) {
    for (size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n') return true;
    return false;
}

// Whether the text holds only printable ASCII and line ends, without quotes or tabs: then every
// value fits every format as it is, and none needs looking at one by one.
bool plainText(std::string_view text) {
    // Blocks of bytes with one-byte arithmetic, which the compiler puts on vectors.
    constexpr size_t kBlock = 64;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    unsigned char notPlain = 0;
    for (size_t i = 0; i < size; i += kBlock) {
        const size_t end = std::min(size, i + kBlock);
        for (size_t k = i; k < end; ++k) {
            const unsigned char c = bytes[k];
            notPlain |= static_cast<unsigned char>(((c < 0x20) & (c != '\n') & (c != '\r')) | (c >= 0x7F) | (c == '"'));
        }
        if (notPlain) return false;
    }
    // A carriage return is a line end only before a line feed.
    return !holdsLoneCarriageReturn(text);
}

// Step three, the fitness scan: whether every value of the rows can stand in the output format
// as it is, noting in `columns` which text columns hold more than ASCII. The first value that
// cannot is reported on err.
bool valuesFitFormat(const TableLayout& layout, std::string_view text, TableFormat format,
                     std::vector<OutputColumn>& columns, const std::string& file, std::FILE* err) {
    // A TSV input holds no tab or line break in a value, which is all tsv output asks, unless a
    // carriage return stands alone; any other pairing gets every value looked at.
    const std::string_view body = text.substr(layout.bodyStart);
    const bool tsvIntoTsv = format == TableFormat::Tsv && layout.delimiter == '\t' && !holdsLoneCarriageReturn(body);
    if (format == TableFormat::Csv || tsvIntoTsv || plainText(body)) return true;
    TableScan scan = scanOfLayout(layout, text, layout.bodyStart, layout.bodyLine);
    std::vector<TableField> fields;
    std::string value;
    uint64_t line = 0;
    while (readTableRecord(scan, fields, line) == RecordStatus::Read) {
        for (size_t c = 0; c < fields.size(); ++c) {
            value.clear();
            appendFieldValue(value, fields[c]);
            if (std::string_view unfit = unfitForFormat(value, format); !unfit.empty()) {
                lineProblem(err, file, line, layout.names[c], "the value " + std::string(unfit));
                return false;
            }
            for (char ch : value) columns[c].asciiOnly = columns[c].asciiOnly && static_cast<unsigned char>(ch) < 0x80;
        }
    }
    return true;
}

// The end of part k of the plan: the next part's start, or the text's end.
size_t partEndOf(const TablePlan& plan, size_t k, std::string_view text) {
    return k + 1 < plan.parts.size() ? plan.parts[k + 1].at : text.size();
}

// The target's own columns as the output declares them, after the fitness scan of their names
// and values (a part at a time); nothing after the first problem on err.
std::optional<std::vector<OutputColumn>> targetColumns(const TableLayout& layout, std::string_view text,
                                                       const TablePlan& plan, TableFormat format,
                                                       const std::string& file, std::FILE* err) {
    std::vector<OutputColumn> columns(layout.names.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        columns[c].name = layout.names[c];
        columns[c].description = "the target's own column";
        if (std::string_view unfit = unfitNameForFormat(layout.names[c], format); !unfit.empty()) {
            const std::string column = layout.names[c].empty() ? "#" + std::to_string(c + 1) : layout.names[c];
            lineProblem(err, file, layout.headerLine, column, "the name " + std::string(unfit));
            return std::nullopt;
        }
    }
    for (size_t k = 0; k < plan.parts.size(); ++k) {
        TableLayout part = layout;
        part.bodyStart = plan.parts[k].at;
        part.bodyLine = plan.parts[k].line;
        const size_t end = partEndOf(plan, k, text);
        if (!valuesFitFormat(part, text.substr(0, end), format, columns, file, err)) return std::nullopt;
    }
    return columns;
}

// Whether each target column's name is its own in the output, as ecsv and votable readers need
// them: false after the first that another column (a star's, or another target's) also has.
bool namesUnique(const std::vector<OutputColumn>& columns, size_t targetColumns, TableFormat format,
                 uint64_t headerLine, const std::string& file, std::FILE* err) {
    if (format != TableFormat::Ecsv && format != TableFormat::Votable) return true;
    for (size_t c = 0; c < targetColumns; ++c) {
        for (size_t other = c + 1; other < columns.size(); ++other) {
            if (columns[other].name != columns[c].name) continue;
            lineProblem(err, file, headerLine, columns[c].name,
                        other < targetColumns ? "another column of the targets has this name too, which this format "
                                                "cannot carry (--format csv can)"
                                              : "the name is a star column's too, which this format cannot carry "
                                                "(--format csv can)");
            return false;
        }
    }
    return true;
}

// The ID of the coordinate system of the carried positions: none without --epoch; at epoch 2000
// they share the catalogue's system, and its one ID.
std::string epochSystemOf(const XmatchOptions& o) {
    if (!o.settings.atEpoch) return {};
    if (o.epochYear == 2000) return kCatalogSystemId;
    return "ICRS_J" + numberText(o.epochYear);
}

// Step four, the column declaration: the target's columns, then the star's, the separation and
// the carried position (whose coordinates refer to epochSystem, which outlives the columns).
std::vector<OutputColumn> outputColumns(std::vector<OutputColumn> columns, const XmatchOptions& o,
                                        const std::string& epochSystem) {
    for (ResultColumn column : kStarColumns) columns.push_back(starColumn(column));
    OutputColumn separation;
    separation.name = "Separation_arcsec";
    separation.type = ValueType::Float64;
    separation.unit = "arcsec";
    separation.ucd = "pos.angDistance";
    separation.description = "Distance from the target to the star";
    if (o.settings.atEpoch) separation.description += " at epoch J" + numberText(o.epochYear);
    columns.push_back(separation);
    if (o.settings.atEpoch) {
        for (bool ra : {true, false}) {
            OutputColumn c;
            c.name = ra ? "RA_epoch_deg" : "Dec_epoch_deg";
            c.type = ValueType::Float64;
            c.unit = "deg";
            c.ucd = ra ? "pos.eq.ra" : "pos.eq.dec";
            c.description = std::string(ra ? "Right ascension" : "Declination") + ", ICRS, at epoch J" +
                            numberText(o.epochYear) + ", carried by proper motion";
            c.coordinates = epochSystem;
            columns.push_back(c);
        }
    }
    if (o.supplement) {
        const std::vector<OutputColumn> more = supplementColumns();
        columns.insert(columns.end(), more.begin(), more.end());
    }
    return columns;
}

TableDescription describeXmatch(const XmatchOptions& o, const std::string& epochSystem, const CatalogueCredit& credit) {
    TableDescription description;
    description.credit = credit;
    description.name = "xmatch";
    description.description = std::string(o.supplement ? "Tycho-2 and Supplement 1 " : "Tycho-2 ") +
                              (o.settings.everyStar ? "stars" : "nearest star") +
                              " within " + numberText(o.settings.radiusArcsec) + " arcsec of each target" +
                              (o.keepUnmatched ? "; targets without one have empty star columns" : "");
    description.systems.push_back(catalogCoordinateSystem());
    if (o.settings.atEpoch && epochSystem != kCatalogSystemId)
        description.systems.push_back(CoordinateSystem{epochSystem, "J" + numberText(o.epochYear)});
    return description;
}


// What a part is matched against, and how.
struct MatchSources {
    const Catalog& catalog;
    const Supplement* supplement;  // with --supplement
    const XmatchOptions& o;
};

// The rows of a part after the first, read again: they were checked before, so without a problem.
std::optional<TargetRows> readPartAgain(std::string_view partText, TableLayout layout, PartStart part) {
    layout.bodyStart = part.at;
    layout.bodyLine = part.line;
    TableProblem problem;
    return readTargetRows(partText, layout, problem);
}

// Step five and six for one part of the rows, ending at partEnd: its targets matched and
// written, then dropped.
void matchAndWritePart(TableWriter& writer, const MatchSources& sources, std::string_view text,
                       const TableLayout& layout, std::optional<TargetRows> rows, size_t partEnd, uint64_t rowsBefore,
                       uint64_t rowsInAll, ProgressBar& bar) {
    if (!rows) return;
    const std::string_view partText = text.substr(0, partEnd);
    const XmatchOptions& o = sources.o;
    const uint64_t partRows = rows->size();
    CrossMatchResult matched =
        crossMatch(sources.catalog, rows->raDeg, rows->decDeg, o.settings, [&](uint64_t done, uint64_t total) {
            // A part's matching fills the first half of its share of the bar, its writing the second.
            showProgress(bar, "matching", rowsBefore + (total == 0 ? 0 : partRows * done / total / 2), rowsInAll);
        });
    std::optional<JoinedCrossMatch> joined;
    if (sources.supplement != nullptr) {
        // The supplement's 17,588 stars take a moment beside the main catalogue: no progress of its own.
        joined = joinCrossMatches(std::move(matched),
                                  crossMatch(sources.supplement->stars, rows->raDeg, rows->decDeg, o.settings),
                                  o.settings.everyStar);
    }
    const TargetTable table{layout, std::move(*rows)};
    writeAllRows(writer,
                 RowSource{table, partText, joined ? joined->result : matched, o, joined ? &*joined : nullptr,
                           sources.supplement, rowsBefore, rowsInAll},
                 bar);
}

}  // namespace

int runXmatchCommand(const CliRequest& request, const CliStreams& streams) {
    if (request.operands.size() > 1) return usageError(streams.err, "xmatch takes one FILE, or - for standard input");
    const std::optional<XmatchOptions> options = readXmatchOptions(request, streams.err);
    if (!options) return kExitBadInput;
    const XmatchOptions& o = *options;

    std::string reason;
    const std::optional<InputText> input =
        readOperandText(request.operands.empty() ? nullptr : request.operands[0], streams.in, reason);
    if (!input) return inputError(streams.err, reason);
    const std::string_view text = withoutByteOrderMark(input->bytes());

    // Everything is read and checked before anything is written.
    const std::optional<TableLayout> layout = readLayout(text, o, input->name, streams.err);
    if (!layout) return kExitBadInput;
    std::optional<TablePlan> plan = checkEveryRow(text, *layout, input->name, streams.err);
    if (!plan) return kExitBadInput;
    const std::optional<std::vector<OutputColumn>> ownColumns =
        targetColumns(*layout, text, *plan, o.format, input->name, streams.err);
    if (!ownColumns) return kExitBadInput;
    const std::string epochSystem = epochSystemOf(o);
    std::vector<OutputColumn> columns = outputColumns(*ownColumns, o, epochSystem);
    if (!namesUnique(columns, ownColumns->size(), o.format, layout->headerLine, input->name, streams.err))
        return kExitBadInput;

    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), streams.err);
    if (!catalog) return kExitNoCatalog;
    bool refused = false;
    const std::optional<Supplement> supplement = requestedSupplement(o.supplement, streams.err, refused);
    if (refused) return kExitNoCatalog;

    const CliArgument* output = optionValue(request, L"--output");
    std::optional<OutputFile> file;
    if (output != nullptr && !(file = openResultsFile(*output, streams.err))) return kExitWriteFailed;

    ProgressBar bar = startProgress(streams.err, streams.errIsTerminal && plan->rowCount >= kProgressBarTargets);
    TableWriter writer = startTable(streams.out, o.format, o.crlf, std::move(columns),
                                    describeXmatch(o, epochSystem, creditOfCatalogue(request)));
    if (file) writer.file = &*file;
    const MatchSources sources{*catalog, supplement ? &*supplement : nullptr, o};
    uint64_t rowsBefore = 0;
    for (size_t k = 0; k < plan->parts.size(); ++k) {
        const size_t partEnd = partEndOf(*plan, k, text);
        const uint64_t partRows = k + 1 < plan->parts.size() ? kTargetsPerPart : plan->rowCount - rowsBefore;
        std::optional<TargetRows> rows =
            k == 0 ? std::move(plan->firstRows) : readPartAgain(text.substr(0, partEnd), *layout, plan->parts[k]);
        matchAndWritePart(writer, sources, text, *layout, std::move(rows), partEnd, rowsBefore, plan->rowCount, bar);
        rowsBefore += partRows;
    }
    endProgress(bar);
    return file ? endResultsInFile(writer, *file, toUtf8(output->text), streams.err) : endResults(writer, streams.err);
}
