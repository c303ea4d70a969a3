// malvoran-cli chart: reading its values, drawing the finder chart of the cone as SVG and
// writing it to standard output or a file.
#include <optional>

#include "catalog/output_file.h"
#include "catalog/supplement.h"
#include "cli/command_support.h"
#include "cli/cone_operands.h"
#include "cli/commands.h"
#include "present/finder_chart.h"
#include "query/search_query.h"
#include "search/cross_match.h"
#include "search/proper_motion.h"
#include "search/run_query.h"
#include "table/utf8.h"

namespace {

constexpr int kMostLabels = 100;

// A whole number from 0 to kMostLabels, digits only.
std::optional<int> readLabelCount(std::wstring_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    if (value > kMostLabels) return std::nullopt;
    return value;
}

// The stars to draw: the cone's, or at another epoch those whose carried positions lie within
// the radius, found as xmatch --epoch --all finds them for one target.
MatchList chartMatches(const Catalog& catalog, const SearchQuery& query, const std::optional<double>& epochYear) {
    if (!epochYear) return runQuery(catalog, query);
    CrossMatchSettings settings;
    settings.radiusArcsec = query.radiusDeg * 3600;
    settings.everyStar = true;
    settings.atEpoch = true;
    settings.years = yearsSinceJ2000(*epochYear);
    const CrossMatchResult found = crossMatch(catalog, {&query.raDeg, 1}, {&query.decDeg, 1}, settings);
    MatchList matches;
    matches.entries.reserve(found.size());
    for (size_t k = 0; k < found.size(); ++k) matches.entries.push_back(found[k].match);
    return matches;
}

// The chart to the stream piece by piece, then a flush: false when any of it did not get through.
bool writeChart(std::FILE* stream, const Catalog& catalog, const MatchList& matches, const FinderChartRequest& request,
                const ChartSupplement& supplement) {
    const bool written = writeFinderChart(
        catalog, matches, request,
        [stream](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size(); },
        supplement);
    return std::fflush(stream) == 0 && written;
}

}  // namespace

int runChartCommand(const CliRequest& request, const CliStreams& streams) {
    std::FILE* out = streams.out;
    std::FILE* err = streams.err;
    const std::vector<const CliArgument*>& operands = request.operands;
    if (operands.size() != 3) return usageError(err, "chart takes RA DEC RADIUS");
    // The options first, so that a usage error comes before the catalogue's checks.
    FinderChartRequest chart;
    chart.dark = hasOption(request, L"--dark");
    chart.credit = creditOfCatalogue(request).chartCredit;
    bool refused = false;
    chart.epochYear = epochOption(request, err, refused);
    if (refused) return kExitBadInput;
    if (const CliArgument* const labels = optionValue(request, L"--labels")) {
        const std::optional<int> count = readLabelCount(labels->text);
        if (!count) return usageError(err, "--labels takes a whole number from 0 to 100, not " + toUtf8(labels->text));
        chart.labelCount = *count;
    }
    const CliArgument* const output = optionValue(request, L"--output");

    // Then the catalogue and the cone's values, as cone reads them.
    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), err);
    if (!catalog) return kExitNoCatalog;
    const ConeOperandsReading reading = readConeOperands(operands[0]->text, operands[1]->text, operands[2]->text);
    if (!reading.query) return refuseConeOperands(err, reading);
    chart.raDeg = reading.query->raDeg;
    chart.decDeg = reading.query->decDeg;
    chart.radiusDeg = reading.query->radiusDeg;

    const MatchList matches = chartMatches(*catalog, *reading.query, chart.epochYear);
    // Supplement 1's stars are drawn unless left out. It goes with the embedded catalogue, so a
    // catalogue file draws alone, and so does a build without it.
    const bool drawSupplement = !hasOption(request, L"--no-supplement") && !optionValue(request, L"--catalog");
    const std::optional<Supplement> supplement = drawSupplement ? loadSupplement() : std::nullopt;
    const MatchList supplementMatches =
        supplement ? chartMatches(supplement->stars, *reading.query, chart.epochYear) : MatchList{};
    const ChartSupplement withSupplement{supplement ? &*supplement : nullptr, &supplementMatches};
    if (output == nullptr) {
        if (writeChart(out, *catalog, matches, chart, withSupplement)) return kExitResults;
        writeText(err, "malvoran-cli: cannot write the chart\n");
        return kExitWriteFailed;
    }
    // A file is written beside its name and moved there once whole, so a failed run leaves no
    // half chart and an older chart stays. A device or a pipe is written as it is.
    const std::string name = toUtf8(output->text);
    std::optional<OutputFile> file = openResultsFile(*output, err);
    if (!file) return kExitWriteFailed;
    writeFinderChart(
        *catalog, matches, chart, [&file](std::string_view piece) { return writeOutputBytes(*file, piece); },
        withSupplement);
    if (commitOutputFile(*file)) return kExitResults;
    writeText(err, "malvoran-cli: cannot write the chart to " + name + " (" + file->error + ")\n");
    return kExitWriteFailed;
}
