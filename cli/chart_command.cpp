// malvoran-cli chart: reading its values, drawing the finder chart of the cone as SVG and
// writing it to standard output or a file.
#include <optional>
#include <system_error>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/utf8.h"
#include "present/field_messages.h"
#include "present/finder_chart.h"
#include "search/field_text.h"
#include "search/search_query.h"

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

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// The chart to the stream piece by piece, then a flush: false when any of it did not get through.
bool writeChart(std::FILE* stream, const Catalog& catalog, const MatchList& matches, const FinderChartRequest& request) {
    const bool written = writeFinderChart(catalog, matches, request, [stream](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size();
    });
    return std::fflush(stream) == 0 && written;
}

}  // namespace

int runChartCommand(const CliRequest& request, const CliStreams& streams) {
    std::FILE* out = streams.out;
    std::FILE* err = streams.err;
    const std::vector<const CliArgument*>& operands = request.operands;
    if (operands.size() != 3) return usageError(err, "chart takes RA DEC RADIUS");
    const std::optional<Catalog> catalog = useCatalog(optionValue(request, L"--catalog"), err);
    if (!catalog) return kExitNoCatalog;
    const CliArgument* const labels = optionValue(request, L"--labels");
    const CliArgument* const output = optionValue(request, L"--output");

    const QueryTexts texts{operands[0]->text, operands[1]->text, operands[2]->text, {}};
    const QueryReading reading = readSearchQuery(SearchMode::SkyRegion, texts);
    if (!reading.query) {
        writeText(err, toUtf8(fieldMessage(reading.failedField).english) + "\n");
        return kExitBadInput;
    }

    FinderChartRequest chart;
    chart.raDeg = reading.query->raDeg;
    chart.decDeg = reading.query->decDeg;
    chart.radiusDeg = reading.query->radiusDeg;
    chart.dark = hasOption(request, L"--dark");
    bool refused = false;
    chart.epochYear = epochOption(request, err, refused);
    if (refused) return kExitBadInput;
    if (labels != nullptr) {
        const std::optional<int> count = readLabelCount(labels->text);
        if (!count) return usageError(err, "--labels takes a whole number from 0 to 100, not " + toUtf8(labels->text));
        chart.labelCount = *count;
    }

    const MatchList matches = runQuery(*catalog, *reading.query);
    if (output == nullptr) {
        if (writeChart(out, *catalog, matches, chart)) return kExitResults;
        writeText(err, "malvoran-cli: cannot write the chart\n");
        return kExitWriteFailed;
    }
    const std::string name = toUtf8(output->text);
    std::error_code ignored;
    const bool existed = std::filesystem::exists(output->path, ignored);
    std::FILE* file = openForWriting(output->path);
    if (file == nullptr) {
        writeText(err, "malvoran-cli: cannot create " + name + "\n");
        return kExitWriteFailed;
    }
    const bool written = writeChart(file, *catalog, matches, chart);
    if (std::fclose(file) == 0 && written) return kExitResults;
    // No half chart is left behind: a file this run created goes again. Anything that was there
    // before (a device, a pipe, an older chart) stays.
    if (!existed && std::filesystem::is_regular_file(output->path, ignored))
        std::filesystem::remove(output->path, ignored);
    writeText(err, "malvoran-cli: cannot write the chart to " + name + "\n");
    return kExitWriteFailed;
}
