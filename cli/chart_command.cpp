// The chart command: reading its values, drawing the chart and writing it out.
#include "cli/chart_command.h"

#include <optional>
#include <system_error>

#include "cli/utf8.h"
#include "present/field_messages.h"
#include "present/finder_chart.h"
#include "search/field_text.h"
#include "search/search_query.h"

namespace {

constexpr FieldRange kEpochRange{1000.0, 3000.0};
constexpr int kMostLabels = 100;

void writeText(std::FILE* stream, std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stream); }

int badOption(std::FILE* err, std::string_view reason) {
    writeText(err, "malvoran-cli: ");
    writeText(err, reason);
    writeText(err, "\n");
    return kExitBadInput;
}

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

ChartOptionReading readChartOption(const std::vector<CliArgument>& arguments, size_t& i, ChartOptions& options,
                                   std::string& reason) {
    const std::wstring& text = arguments[i].text;
    if (text == L"--dark") {
        options.dark = true;
        return ChartOptionReading::Read;
    }
    const CliArgument** slot = text == L"--output" ? &options.output
                               : text == L"--epoch" ? &options.epoch
                               : text == L"--labels" ? &options.labels
                                                     : nullptr;
    if (slot == nullptr) return ChartOptionReading::NotAChartOption;
    if (i + 1 == arguments.size()) {
        reason = toUtf8(text) + (slot == &options.output ? " needs a FILE" : slot == &options.epoch ? " needs a YEAR" : " needs a number N");
        return ChartOptionReading::MissingValue;
    }
    *slot = &arguments[++i];
    return ChartOptionReading::Read;
}

int runChartCommand(const Catalog& catalog, const std::vector<const CliArgument*>& operands,
                    const ChartOptions& options, std::FILE* out, std::FILE* err) {
    const QueryTexts texts{operands[0]->text, operands[1]->text, operands[2]->text, {}};
    const QueryReading reading = readSearchQuery(SearchMode::SkyRegion, texts);
    if (!reading.query) {
        writeText(err, toUtf8(fieldMessage(reading.failedField).english) + "\n");
        return kExitBadInput;
    }

    FinderChartRequest request;
    request.raDeg = reading.query->raDeg;
    request.decDeg = reading.query->decDeg;
    request.radiusDeg = reading.query->radiusDeg;
    request.dark = options.dark;
    if (options.epoch != nullptr) {
        request.epochYear = parseNumberFieldText(options.epoch->text, kEpochRange.lowDeg, kEpochRange.highDeg);
        if (!request.epochYear) return badOption(err, "--epoch takes a year from 1000 to 3000, such as 2025.5");
    }
    if (options.labels != nullptr) {
        const std::optional<int> count = readLabelCount(options.labels->text);
        if (!count) return badOption(err, "--labels takes a whole number from 0 to 100");
        request.labelCount = *count;
    }

    const MatchList matches = runQuery(catalog, *reading.query);
    if (options.output == nullptr) {
        if (writeChart(out, catalog, matches, request)) return kExitResults;
        writeText(err, "malvoran-cli: cannot write the chart\n");
        return kExitWriteFailed;
    }
    const std::string name = toUtf8(options.output->text);
    std::error_code ignored;
    const bool existed = std::filesystem::exists(options.output->path, ignored);
    std::FILE* file = openForWriting(options.output->path);
    if (file == nullptr) {
        writeText(err, "malvoran-cli: cannot create " + name + "\n");
        return kExitWriteFailed;
    }
    const bool written = writeChart(file, catalog, matches, request);
    if (std::fclose(file) == 0 && written) return kExitResults;
    // No half chart is left behind: a file this run created goes again. Anything that was there
    // before (a device, a pipe, an older chart) stays.
    if (!existed && std::filesystem::is_regular_file(options.output->path, ignored))
        std::filesystem::remove(options.output->path, ignored);
    writeText(err, "malvoran-cli: cannot write the chart to " + name + "\n");
    return kExitWriteFailed;
}
