// The xmatch command: a table of targets read and checked whole, then matched against the
// catalogue and written a part at a time, each target's own columns before its star's.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/supplement_rows.h"
#include "cli/xmatch_rows.h"
#include "search/cross_match.h"
#include "search/list_heap.h"
#include "search/proper_motion.h"
#include "search/run_on_threads.h"
#include "table/input_window.h"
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

// The targets are matched and written a part at a time, so that memory holds one part's text,
// targets, pairs and rows whatever the length of the list: a part is the rows of one window of
// the input, at most kTargetsPerPart of them in at most kWindowBytes.
constexpr size_t kTargetsPerPart = 500'000;
constexpr size_t kWindowBytes = kInputWindowBytes;

// A part of the rows: where its text lies in the input, the line it starts on, its rows.
struct PartOfRows {
    uint64_t offset = 0;
    size_t bytes = 0;
    uint64_t line = 0;
    uint64_t rows = 0;
};

// The rows a window holds from its start (a record's start, on line `line`) and where they end.
struct WindowRows {
    TargetRows rows;
    size_t end = 0;
    uint64_t endLine = 0;
};

// Step two and a half, the rows of the window read and checked up to its cut; a record that
// runs past the cut is left for the next window. Nothing after the first problem on err.
std::optional<WindowRows> readWindowRows(const InputWindow& window, const TableLayout& layout, uint64_t line,
                                         const InputSource& source, std::FILE* err) {
    const std::string& file = source.name;
    const size_t cut = windowCut(window, kTargetsPerPart);
    const std::string_view text = window.bytes().substr(0, cut);
    const bool moreTextFollows = !window.last || cut < window.size;
    TableScan scan = scanOfLayout(layout, text, 0, line);
    TableProblem problem;
    std::optional<TargetRows> rows = readTargetRowsPart(text, layout, scan, kTargetsPerPart, problem, moreTextFollows);
    if (const std::optional<std::string> changed = inputChanged(source)) {
        inputError(err, *changed);
        return std::nullopt;
    }
    if (!rows) {
        lineProblem(err, file, problem.line, problem.column, problem.reason);
        return std::nullopt;
    }
    if (scan.at == 0 && !window.last) {
        // Quoted line breaks carry one record past a whole window.
        lineProblem(err, file, line, {},
                    "the record is too large: a record may hold at most " + std::to_string(kWindowBytes) + " bytes");
        return std::nullopt;
    }
    return WindowRows{std::move(*rows), scan.at, scan.line};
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

// Step three, the fitness scan of a window's rows: whether every value can stand in the output
// format as it is, noting in `columns` which text columns hold more than ASCII (with
// typesDeclared, their types already written: then a value beyond ASCII in a column declared
// ASCII is a problem). The first value that cannot is reported on err.
bool valuesFitFormat(const TableLayout& layout, std::string_view text, uint64_t line, const TargetRows& rows,
                     TableFormat format, std::vector<OutputColumn>& columns, bool typesDeclared,
                     const std::string& file, std::FILE* err) {
    if (format == TableFormat::Csv) return true;
    // A TSV input holds no tab or line break in a value, which is all tsv output asks, unless a
    // carriage return stands alone; nor does a CSV one without tabs whose records stand one to
    // a line (a carriage return before a line end belongs to the line end).
    if (format == TableFormat::Tsv && !holdsLoneCarriageReturn(text)) {
        if (layout.delimiter == '\t') return true;
        if (layout.syntax == TableSyntax::Delimited && !rows.recordOverLines &&
            text.find('\t') == std::string_view::npos)
            return true;
    }
    if (plainText(text)) return true;
    TableScan scan = scanOfLayout(layout, text, 0, line);
    std::vector<TableField> fields;
    std::string value;
    uint64_t recordLine = 0;
    while (readTableRecord(scan, fields, recordLine) == RecordStatus::Read) {
        for (size_t c = 0; c < fields.size(); ++c) {
            value.clear();
            appendFieldValue(value, fields[c]);
            if (std::string_view unfit = unfitForFormat(value, format); !unfit.empty()) {
                lineProblem(err, file, recordLine, layout.names[c], "the value " + std::string(unfit));
                return false;
            }
            const bool ascii = std::all_of(value.begin(), value.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
            if (!ascii && typesDeclared && columns[c].asciiOnly && format == TableFormat::Votable) {
                lineProblem(err, file, recordLine, layout.names[c],
                            "the value holds more than ASCII, which the column's type, declared from the first rows "
                            "of a stream, cannot carry (read the table from a file, or use --format ecsv)");
                return false;
            }
            columns[c].asciiOnly = columns[c].asciiOnly && ascii;
        }
    }
    return true;
}

// The target's own columns as the output declares them, their names checked for the format;
// nothing after the first problem on err. Their values are checked window by window.
std::optional<std::vector<OutputColumn>> targetColumns(const TableLayout& layout, TableFormat format,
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
    // At an epoch, each catalogue's cells carried and sorted once for the whole run, not once a part.
    CrossMatchStrips& catalogStrips;
    CrossMatchStrips& supplementStrips;
};

// Step five for one part of the rows: its targets matched, against the supplement too when
// asked for.
struct MatchedPart {
    TargetRows rows;
    CrossMatchResult matched;
    std::optional<JoinedCrossMatch> joined;  // with --supplement: the two catalogues' pairs together
};

MatchedPart matchPart(const MatchSources& sources, TargetRows rows, const ProgressReport& progress) {
    const XmatchOptions& o = sources.o;
    MatchedPart part;
    part.matched = crossMatch(sources.catalog, rows.raDeg, rows.decDeg, o.settings, sources.catalogStrips, progress);
    if (sources.supplement != nullptr) {
        // The supplement's 17,588 stars take a moment beside the main catalogue: no progress of its own.
        part.joined = joinCrossMatches(std::move(part.matched),
                                       crossMatch(sources.supplement->stars, rows.raDeg, rows.decDeg, o.settings,
                                                  sources.supplementStrips),
                                       o.settings.everyStar);
    }
    part.rows = std::move(rows);
    return part;
}

// Step six for one part (its rows read from text): its rows written, then dropped.
void writePart(TableWriter& writer, const MatchSources& sources, std::string_view text, const TableLayout& layout,
               MatchedPart part, uint64_t rowsBefore, uint64_t rowsInAll, ProgressBar& bar) {
    const TargetTable table{layout, std::move(part.rows)};
    writeAllRows(writer,
                 RowSource{table, text, part.joined ? part.joined->result : part.matched, sources.o,
                           part.joined ? &*part.joined : nullptr, sources.supplement, rowsBefore, rowsInAll},
                 bar);
}

// The bar's report of a part's matching, which fills the first half of the part's share of the
// bar (its writing the second).
ProgressReport matchingProgress(ProgressBar& bar, uint64_t partRows, uint64_t rowsBefore, uint64_t rowsInAll) {
    return [&bar, partRows, rowsBefore, rowsInAll](uint64_t done, uint64_t total) {
        showProgress(bar, "matching", rowsBefore + (total == 0 ? 0 : partRows * done / total / 2), rowsInAll);
    };
}

// Steps five and six for one part, one after the other.
void matchAndWritePart(TableWriter& writer, const MatchSources& sources, std::string_view text,
                       const TableLayout& layout, TargetRows rows, uint64_t rowsBefore, uint64_t rowsInAll,
                       ProgressBar& bar) {
    const ProgressReport progress = matchingProgress(bar, rows.size(), rowsBefore, rowsInAll);
    writePart(writer, sources, text, layout, matchPart(sources, std::move(rows), progress), rowsBefore, rowsInAll,
              bar);
}

// The input and where its rows stand: the window in hand, and the layout of the table.
struct TargetInput {
    InputSource source;
    InputWindow window;
    TableLayout layout;
    uint64_t line = 0;  // the line the window starts on
};

// Step two, the input opened and its header read, the window then starting at the first row;
// nothing after a problem on err (the exit status in status).
std::optional<TargetInput> openTargets(const CliRequest& request, const XmatchOptions& o, const CliStreams& streams,
                                       int& status) {
    status = kExitBadInput;
    std::string reason;
    TargetInput input;
    std::optional<InputSource> source =
        openOperandInput(request.operands.empty() ? nullptr : request.operands[0], streams.in, reason, true);
    if (!source || !advanceWindow(*source, input.window, 0, kWindowBytes, reason)) {
        status = inputError(streams.err, reason);
        return std::nullopt;
    }
    input.source = std::move(*source);
    const std::string_view bytes = input.window.bytes();
    const size_t byteOrderMark = byteOrderMarkLength(bytes);
    const std::optional<TableLayout> layout = readLayout(bytes.substr(byteOrderMark), o, input.source.name, streams.err);
    if (!layout) return std::nullopt;
    input.layout = *layout;
    input.line = layout->bodyLine;
    if (!advanceWindow(input.source, input.window, byteOrderMark + layout->bodyStart, kWindowBytes, reason)) {
        status = inputError(streams.err, reason);
        return std::nullopt;
    }
    input.layout.bodyStart = 0;
    return input;
}

// Step two and a half over the whole input: each window's rows read, checked and handed to
// onWindow(text, rows, part), which returns false to stop. False after the first problem on err.
// onWindow may take the window's text for itself (splitWindow), the rest of the input then
// carrying on in a window of its own.
template <typename OnWindow>
bool forEachWindow(TargetInput& input, std::FILE* err, OnWindow onWindow) {
    std::string reason;
    for (;;) {
        std::optional<WindowRows> read = readWindowRows(input.window, input.layout, input.line, input.source, err);
        if (!read) return false;
        const PartOfRows part{input.window.offset, read->end, input.line, read->rows.size()};
        const bool inputEnds = input.window.last && read->end == input.window.size;
        if (!onWindow(input.window.bytes().substr(0, read->end), std::move(read->rows), part)) return false;
        input.line = read->endLine;
        if (inputEnds) return true;
        if (!advanceWindow(input.source, input.window, part.offset + part.bytes - input.window.offset, kWindowBytes,
                           reason)) {
            inputError(err, reason);
            return false;
        }
    }
}

// A part of a file kept from the check for the matching: its text and its rows.
struct KeptPart {
    InputWindow text;
    TargetRows rows;
};

// Where the rows go: the table, opened once its columns are known, into standard output or
// the --output file.
struct ResultsTable {
    std::optional<OutputFile> file;
    std::optional<TableWriter> writer;
    ProgressBar bar;
};

}  // namespace

int runXmatchCommand(const CliRequest& request, const CliStreams& streams) {
    if (request.operands.size() > 1) return usageError(streams.err, "xmatch takes one FILE, or - for standard input");
    const std::optional<XmatchOptions> options = readXmatchOptions(request, streams.err);
    if (!options) return kExitBadInput;
    const XmatchOptions& o = *options;

    int status = kExitBadInput;
    std::optional<TargetInput> opened = openTargets(request, o, streams, status);
    if (!opened) return status;
    TargetInput& input = *opened;
    const std::string& name = input.source.name;
    std::optional<std::vector<OutputColumn>> ownColumns = targetColumns(input.layout, o.format, name, streams.err);
    if (!ownColumns) return kExitBadInput;

    // A file is read and checked whole before anything is written; its parts are then read
    // again, but the first and the last are kept from the check when nothing lies between
    // them (the last still in the window). A stream is read once, each part checked, then
    // matched and written: a problem in a later part stops the run after the rows of the parts
    // before it.
    const bool checkFirst = input.source.rereadable;
    std::vector<PartOfRows> parts;
    uint64_t rowCount = 0;
    std::optional<KeptPart> keptFirst;
    std::optional<TargetRows> lastRows;  // the second and last part's, its text still in the window
    // At an epoch the strips kept for the run take the room that a second window would take.
    const bool keepTwoWindows = !o.settings.atEpoch;
    // One heap for every thread, its freed blocks kept for the next part: at an epoch too, where
    // eight threads with arenas of their own took a stream of wide rows past 200 MB (213 MB, 180
    // MB with it).
    prepareHeapForLargeLists();
    const auto checkWindow = [&](std::string_view text, const PartOfRows& part, const TargetRows& rows) {
        return valuesFitFormat(input.layout, text, part.line, rows, o.format, *ownColumns, !parts.empty() && !checkFirst,
                               name, streams.err);
    };
    if (checkFirst) {
        const bool checked = forEachWindow(input, streams.err, [&](std::string_view text, TargetRows rows, const PartOfRows& part) {
            if (!checkWindow(text, part, rows)) return false;
            if (part.rows == 0) return true;
            parts.push_back(part);
            rowCount += part.rows;
            const bool inputEnds = input.window.last && text.size() == input.window.size;
            lastRows.reset();
            if (parts.size() == 1 && inputEnds) {
                keptFirst = KeptPart{std::move(input.window), std::move(rows)};
            } else if (parts.size() == 1 && keepTwoWindows) {
                keptFirst = KeptPart{splitWindow(input.window, text.size()), std::move(rows)};
            } else if (parts.size() == 2 && keptFirst && inputEnds) {
                lastRows = std::move(rows);
            }
            return true;
        });
        if (!checked) return kExitBadInput;
        if (const std::optional<std::string> changed = inputChanged(input.source)) return inputError(streams.err, *changed);
    }

    const std::string epochSystem = epochSystemOf(o);
    const auto columnsOf = [&] { return outputColumns(*ownColumns, o, epochSystem); };
    if (!namesUnique(columnsOf(), ownColumns->size(), o.format, input.layout.headerLine, name, streams.err))
        return kExitBadInput;

    const std::optional<SearchedCatalogues> catalogues = requestedCatalogues(request, streams.err);
    if (!catalogues) return kExitNoCatalog;
    const Catalog* catalog = &catalogues->catalog;
    const std::optional<Supplement>& supplement = catalogues->supplement;

    const CliArgument* output = optionValue(request, L"--output");
    ResultsTable results;
    if (output != nullptr && !(results.file = openResultsFile(*output, streams.err))) return kExitWriteFailed;
    const auto startWriting = [&](uint64_t rowsInAll) {
        results.bar = startProgress(streams.err, streams.errIsTerminal && rowsInAll >= kProgressBarTargets);
        results.writer = startTable(streams.out, o.format, o.crlf, columnsOf(), describeXmatch(o, epochSystem, creditOfCatalogue(request)));
        if (results.file) results.writer->file = &*results.file;
    };
    const auto endWriting = [&](bool whole) {
        endProgress(results.bar);
        if (!whole) {
            if (results.file) discardOutputFile(*results.file);
            else if (results.writer) flushRows(*results.writer);
            return kExitBadInput;
        }
        return results.file ? endResultsInFile(*results.writer, *results.file, toUtf8(output->text), streams.err)
                            : endResults(*results.writer, streams.err);
    };
    CrossMatchStrips catalogStrips, supplementStrips;
    const MatchSources sources{*catalog, supplement ? &*supplement : nullptr, o, catalogStrips, supplementStrips};

    if (!checkFirst) {
        // The rows so far stand in for the total, which a stream does not tell.
        uint64_t rowsBefore = 0;
        const bool whole = forEachWindow(input, streams.err, [&](std::string_view text, TargetRows rows, const PartOfRows& part) {
            if (!checkWindow(text, part, rows)) return false;
            if (!results.writer) startWriting(input.window.last ? rows.size() : kProgressBarTargets);
            matchAndWritePart(*results.writer, sources, text, input.layout, std::move(rows), rowsBefore,
                              rowsBefore + part.rows, results.bar);
            rowsBefore += part.rows;
            parts.push_back(part);
            return true;
        });
        if (whole && !results.writer) startWriting(0);
        return endWriting(whole);
    }

    // A part in hand: its text, which its rows echo, and its targets matched.
    struct PartInHand {
        InputWindow text;
        MatchedPart matched;
    };
    // Part k, kept or read again, and matched, or nothing with the problem in `reason`.
    const auto takePart = [&](size_t k, const ProgressReport& progress,
                              std::string& reason) -> std::optional<PartInHand> {
        const PartOfRows& part = parts[k];
        std::optional<TargetRows> rows;
        InputWindow text;
        if (k == 0 && keptFirst) {
            rows = std::move(keptFirst->rows);
            text = std::move(keptFirst->text);
            keptFirst.reset();
        } else if (k == 1 && lastRows) {
            rows = std::move(lastRows);
            text = std::move(input.window);
        } else {
            if (!rereadWindow(input.source, text, part.offset, part.bytes, reason)) return std::nullopt;
            TableScan scan = scanOfLayout(input.layout, text.bytes(), 0, part.line);
            TableProblem problem;
            rows = readTargetRowsPart(text.bytes(), input.layout, scan, kTargetsPerPart, problem);
            if (!rows || rows->size() != part.rows) {
                reason = name + ": the file changed while it was being read";
                return std::nullopt;
            }
        }
        return PartInHand{std::move(text), matchPart(sources, std::move(*rows), progress)};
    };
    // While a part is written, the next is read and matched beside it; at another epoch, where
    // the kept strips take that room, one part at a time.
    const bool nextBeside = !o.settings.atEpoch;

    startWriting(rowCount);
    if (parts.empty()) return endWriting(true);
    uint64_t rowsBefore = 0;
    std::string reason;
    std::optional<PartInHand> current = takePart(0, matchingProgress(results.bar, parts[0].rows, 0, rowCount), reason);
    if (!current) {
        inputError(streams.err, reason);
        return endWriting(false);
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        std::optional<PartInHand> next;
        const bool more = k + 1 < parts.size();
        const auto writeCurrent = [&] {
            try {
                writePart(*results.writer, sources, current->text.bytes().substr(0, parts[k].bytes), input.layout,
                          std::move(current->matched), rowsBefore, rowCount, results.bar);
            } catch (const InputCutShort&) {
                // Reported below: the rows written so far echo the file as it was.
            }
        };
        // The next part's matching, beside the writing, tells the bar nothing.
        const auto takeNext = [&] {
            next = takePart(k + 1, nextBeside ? ProgressReport{}
                                              : matchingProgress(results.bar, parts[k + 1].rows,
                                                                 rowsBefore + parts[k].rows, rowCount),
                            reason);
        };
        if (more && nextBeside) {
            runBeside(writeCurrent, takeNext);
        } else {
            writeCurrent();
            if (more && !inputChanged(input.source)) takeNext();
        }
        // A page cut short is the first thing to tell, whichever part met it.
        if (const std::optional<std::string> changed = inputChanged(input.source)) {
            inputError(streams.err, *changed);
            return endWriting(false);
        }
        if (more && !next) {
            inputError(streams.err, reason);
            return endWriting(false);
        }
        rowsBefore += parts[k].rows;
        current = std::move(next);
    }
    return endWriting(true);
}
