// Speed of the two searches on the embedded catalogue. The cone search runs against two baselines
// in the same run, a plain test of every record and a KD-tree over unit vectors (nanoflann)
// answering the same cones with the same lists, the KD-tree once more with the cone search's own
// sort; the identifier lookup against one plain pass over the records, the limit of its scan.
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "query/identifier_query.h"
#include "search/cone_search.h"
#include "search/identifier_lookup.h"
#include "search/vector_width.h"

extern char** environ;

namespace {

Catalog embedded{};  // set by main from loadCatalog
const Catalog& catalog() { return embedded; }

struct Cone {
    std::string name;
    double raDeg, decDeg, radiusDeg;
};

// The cones that the sample-sky figures name.
const std::vector<Cone> kNamedCones = {
    {"start-up 56.75 24.12 r0.35", 56.75, 24.12, 0.35},
    {"record 0 r0.01", 3.14142312, -88.36287286, 0.01},
    {"record 0 r0.25", 3.14142312, -88.36287286, 0.25},
    {"wrap 359.9 10 r0.5", 359.9, 10, 0.5},
    {"0 0 r5", 0, 0, 5},
    {"360 0 r5", 360, 0, 5},
    {"north pole r5", 0, 90, 5},
    {"south pole r5", 0, -90, 5},
    {"north pole 0 r1", 0, 90, 1},
    {"north pole 123 r1", 123, 90, 1},
    {"densest 167.5 -60 r5", 167.5, -60, 5},
    {"densest 157.5 -57.5 r5", 157.5, -57.5, 5},
};

// 200 cones, centres uniform over the sphere, radii uniform in [0.01, 5] deg; seeded.
std::vector<Cone> randomCones() {
    std::mt19937_64 bits(3);
    auto unit = [&bits] { return static_cast<double>(bits() >> 11) * 0x1.0p-53; };
    std::vector<Cone> cones;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "random %03d", i);
        const double raDeg = 360 * unit();
        const double decDeg = std::asin(2 * unit() - 1) / kDegToRad;
        cones.push_back({name, raDeg, decDeg, 0.01 + 4.99 * unit()});
    }
    return cones;
}

// ---- baseline 1: the plain test of every record ---------------------------------------------

void sortPlainly(MatchList& matches) { std::sort(matches.entries.begin(), matches.entries.end(), matchLess); }

MatchList plainSearch(double raDeg, double decDeg, double radiusDeg) {
    const ConeCentre centre = makeConeCentre(raDeg, decDeg);
    const double starThreshold = haversineOfRadius(radiusDeg);
    MatchList matches;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        const StarRecord* record = catalog().records + n;
        const double h = coneHaversine(centre, static_cast<double>(readI64LE(&record->raE8)) * kE8ToDeg,
                                       static_cast<double>(readI64LE(&record->decE8)) * kE8ToDeg);
        if (h <= starThreshold) matches.entries.push_back(Match{n, separationArcmin(h)});
    }
    sortPlainly(matches);
    return matches;
}

// ---- baseline 2: a KD-tree over unit vectors ------------------------------------------------

std::array<double, 3> unitVector(double raDeg, double decDeg) {
    const double ra = raDeg * kDegToRad, dec = decDeg * kDegToRad;
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

struct UnitVectors {
    std::vector<std::array<double, 3>> points;  // one per record, in record order
    size_t kdtree_get_point_count() const { return points.size(); }
    double kdtree_get_pt(uint32_t i, size_t dim) const { return points[i][dim]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const { return false; }
};

using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, UnitVectors>,
                                                   UnitVectors, 3, uint32_t>;

struct KdPeer {
    UnitVectors vectors;
    std::unique_ptr<KdTree> tree;
    double buildSeconds = 0;   // vectors and tree
    long extraAnonKiB = 0;     // anonymous memory the build added
};

long anonymousKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return 0;
}

KdPeer& kdPeer() {
    static KdPeer peer = [] {
        KdPeer p;
        const long before = anonymousKiB();
        const auto start = std::chrono::steady_clock::now();
        p.vectors.points.reserve(kRecordCount);
        for (uint32_t n = 0; n < kRecordCount; ++n) {
            const StarRecord* record = catalog().records + n;
            p.vectors.points.push_back(unitVector(static_cast<double>(readI64LE(&record->raE8)) * kE8ToDeg,
                                                  static_cast<double>(readI64LE(&record->decE8)) * kE8ToDeg));
        }
        p.tree = std::make_unique<KdTree>(3, p.vectors);
        p.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        p.extraAnonKiB = anonymousKiB() - before;
        return p;
    }();
    return peer;
}

// For an angle d the squared chord between unit vectors is 4 sin^2(d/2) = 4h, so a ball a
// little wider than 4 hr holds every match; the candidates then get the cone search's own
// haversine and test, so that the list is the same. Sorted plainly with std::sort, or with the
// cone search's own sortMatches.
MatchList kdTreeSearch(double raDeg, double decDeg, double radiusDeg, bool ownSort,
                       std::vector<std::pair<uint32_t, double>>& candidates) {
    const std::array<double, 3> centreVector = unitVector(raDeg, decDeg);
    const double starThreshold = haversineOfRadius(radiusDeg);
    kdPeer().tree->radiusSearch(centreVector.data(), 4 * starThreshold * (1 + 1e-6) + 1e-15, candidates,
                                nanoflann::SearchParams(32, 0, false));
    const ConeCentre centre = makeConeCentre(raDeg, decDeg);
    MatchList matches;
    matches.entries.reserve(candidates.size());
    for (const auto& [n, squaredChord] : candidates) {
        const StarRecord* record = catalog().records + n;
        const double h = coneHaversine(centre, static_cast<double>(readI64LE(&record->raE8)) * kE8ToDeg,
                                       static_cast<double>(readI64LE(&record->decE8)) * kE8ToDeg);
        if (h <= starThreshold) matches.entries.push_back(Match{n, separationArcmin(h)});
    }
    if (ownSort) sortMatches(matches);
    else sortPlainly(matches);
    return matches;
}

bool sameList(const MatchList& a, const MatchList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].record != b[i].record || a[i].separation != b[i].separation) return false;
    return true;
}

// ---- the benchmarks -------------------------------------------------------------------------

enum class Searcher { ConeSearch, Plain, KdTree, KdTreeOwnSort };
constexpr Searcher kSearchers[] = {Searcher::ConeSearch, Searcher::Plain, Searcher::KdTree, Searcher::KdTreeOwnSort};

MatchList search(Searcher searcher, const Cone& cone, std::vector<std::pair<uint32_t, double>>& candidates) {
    switch (searcher) {
        case Searcher::ConeSearch: return coneSearch(catalog(), cone.raDeg, cone.decDeg, cone.radiusDeg);
        case Searcher::Plain: return plainSearch(cone.raDeg, cone.decDeg, cone.radiusDeg);
        case Searcher::KdTree: return kdTreeSearch(cone.raDeg, cone.decDeg, cone.radiusDeg, false, candidates);
        case Searcher::KdTreeOwnSort: return kdTreeSearch(cone.raDeg, cone.decDeg, cone.radiusDeg, true, candidates);
    }
    return MatchList{};
}

void runCone(benchmark::State& state, Cone cone, Searcher searcher) {
    std::vector<std::pair<uint32_t, double>> candidates;  // the KD-tree's, kept between queries
    size_t matchCount = 0;
    for (auto _ : state) {
        MatchList m = search(searcher, cone, candidates);
        matchCount = m.size();
        benchmark::DoNotOptimize(m.entries.data());
    }
    state.counters["matches"] = static_cast<double>(matchCount);
    // Every searcher answers with the cone search's list, to the last bit.
    if (searcher != Searcher::ConeSearch &&
        !sameList(search(searcher, cone, candidates), coneSearch(catalog(), cone.raDeg, cone.decDeg, cone.radiusDeg)))
        state.SkipWithError("the list differs from coneSearch's");
}

void runIdentifier(benchmark::State& state, std::wstring text, size_t expectedMatches) {
    const std::optional<IdQuery> query = parseIdQuery(text);
    if (!query) {
        state.SkipWithError("the identifier does not parse");
        return;
    }
    size_t matchCount = 0;
    for (auto _ : state) {
        MatchList m = findByIdentifier(catalog(), *query);
        matchCount = m.size();
        benchmark::DoNotOptimize(m.entries.data());
    }
    state.counters["matches"] = static_cast<double>(matchCount);
    if (matchCount != expectedMatches) state.SkipWithError("unexpected number of matches");
}

// One byte of every cache line of the record array: what any full scan must at least read.
void runMemoryPass(benchmark::State& state) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(catalog().records);
    const size_t size = kRecordBytes * kRecordCount;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t i = 0; i < size; i += 64) sum += bytes[i];
        benchmark::DoNotOptimize(sum);
    }
}

const char* searcherName(Searcher s) {
    switch (s) {
        case Searcher::ConeSearch: return "coneSearch";
        case Searcher::Plain: return "plain";
        case Searcher::KdTree: return "kdtree";
        case Searcher::KdTreeOwnSort: return "kdtree+sortMatches";
    }
    return "";
}

std::string coneBenchName(const Cone& cone, Searcher s) { return "cone/" + cone.name + "/" + searcherName(s); }

// ---- the summary ----------------------------------------------------------------------------

// Passes the runs on to the console (all but the random cones') and keeps each
// benchmark's median time per iteration in milliseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianMs;

    // Colours only on a terminal.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) medianMs[name] = std::nan("");
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianMs[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            if (name.rfind("cone/random", 0) != 0) shown.push_back(run);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? std::nan("") : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printConeRow(const char* label, double ours, double plain, double kd, double kdOwnSort) {
    std::printf("%-28s %10.4f %9.3f %9.4f %9.4f %9.0fx %7.2fx %7.2fx\n", label, ours, plain, kd, kdOwnSort,
                plain / ours, kd / ours, kdOwnSort / ours);
}

#ifdef MALVORAN_CLI
struct ChildRun {
    double ms = 0;          // from just before the spawn to the end of its output and its exit
    size_t outLines = 0;    // lines it wrote to stdout
    std::string errText;    // what it wrote to stderr
};

std::optional<ChildRun> runChild(std::vector<std::string> arguments) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(out[0], buffer, sizeof buffer)) > 0) run.outLines += std::count(buffer, buffer + got, '\n');
        while ((got = read(err[0], buffer, sizeof buffer)) > 0) run.errText.append(buffer, static_cast<size_t>(got));
        int status;
        waitpid(child, &status, 0);
        run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0) return std::nullopt;
    return run;
}
#endif

// Time from the start of a process to its complete answer, warm page cache: malvoran-cli
// doing the start-up search on its embedded catalogue.
void measureCliStart() {
#ifdef MALVORAN_CLI
    const std::vector<std::string> command = {MALVORAN_CLI, "cone", "56.75", "24.12", "0.35"};
    std::vector<double> ms;
    size_t lines = 0;
    for (int i = 0; i < 31; ++i) {
        const std::optional<ChildRun> run = runChild(command);
        if (!run) {
            std::printf("\n%s could not be started\n", MALVORAN_CLI);
            return;
        }
        lines = run->outLines;
        if (i > 0) ms.push_back(run->ms);  // the first run warms the page cache
    }
    std::printf("\nmalvoran-cli cone 56.75 24.12 0.35, process start to complete answer (%zu lines), "
                "30 runs: median %.2f ms, best %.2f ms\n",
                lines, median(ms), *std::min_element(ms.begin(), ms.end()));
    // Its peak resident set, reported by time(1) when the system has it.
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M"};
    timed.insert(timed.end(), command.begin(), command.end());
    if (access(timed[0].c_str(), X_OK) == 0) {
        if (const std::optional<ChildRun> run = runChild(timed))
            std::printf("malvoran-cli peak resident set: %ld KiB\n", std::atol(run->errText.c_str()));
    }
#else
    std::printf("\nmalvoran-cli is not part of this build: process start time not measured\n");
#endif
}

void printSummary(const MedianReporter& reporter, const std::vector<Cone>& random) {
    auto at = [&](const std::string& name) {
        auto it = reporter.medianMs.find(name);
        return it == reporter.medianMs.end() ? std::nan("") : it->second;
    };
    const KdPeer& peer = kdPeer();
    std::printf("\nKD-tree baseline: built in %.2f s (unit vectors and tree), %.1f MB more anonymous memory\n",
                peer.buildSeconds, peer.extraAnonKiB / 1024.0);
    std::printf("coneSearch ran on %s\n", widestVectors() == VectorWidth::Four ? "four-lane vectors (AVX2)"
                                                                                : "two-lane vectors (SSE2)");
    std::printf("\nMedian times in ms. plain: every record tested, std::sort; kdtree: nanoflann, std::sort;\n"
                "kd+own: nanoflann with coneSearch's sortMatches. Ratios are baseline / coneSearch (cs).\n");
    std::printf("%-28s %10s %9s %9s %9s %10s %8s %8s\n", "cone", "coneSearch", "plain", "kdtree", "kd+own",
                "plain/cs", "kd/cs", "kd+own/cs");
    for (const Cone& cone : kNamedCones)
        printConeRow(cone.name.c_str(), at(coneBenchName(cone, Searcher::ConeSearch)),
                     at(coneBenchName(cone, Searcher::Plain)), at(coneBenchName(cone, Searcher::KdTree)),
                     at(coneBenchName(cone, Searcher::KdTreeOwnSort)));
    std::vector<double> medians[4];  // per searcher, each random cone's median
    for (const Cone& cone : random)
        for (Searcher s : kSearchers) medians[static_cast<int>(s)].push_back(at(coneBenchName(cone, s)));
    printConeRow("200 random cones, median", median(medians[0]), median(medians[1]), median(medians[2]),
                 median(medians[3]));

    const double pass = at("memory/one byte per cache line of the records");
    std::printf("\n%-40s %10s %12s\n", "identifier lookup", "ms", "/ mem pass");
    std::printf("%-40s %10.3f %11.2fx\n", "memory pass over the 122 MB of records", pass, pass / pass);
    for (const char* name : {"id/TYC 9502-209-1 (found)", "id/HIP 103542 (three stars)", "id/TYC 1-1-1 (not there)"})
        std::printf("%-40s %10.3f %11.2fx\n", name + 3, at(name), at(name) / pass);
    measureCliStart();
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Catalog> loaded = loadCatalog();
    if (!loaded) {
        std::fprintf(stderr, "the embedded catalogue is missing or damaged\n");
        return 1;
    }
    embedded = *loaded;
    benchmark::Initialize(&argc, argv);
    kdPeer();  // built before any timing

    const std::vector<Cone> random = randomCones();
    auto registerCone = [](const Cone& cone, int repetitions) {
        for (Searcher s : kSearchers) {
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(coneBenchName(cone, s).c_str(), runCone, cone, s);
            b->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
            if (s == Searcher::Plain) b->Iterations(1);  // some 80 ms a search
            else b->MinTime(0.05);
        }
    };
    for (const Cone& cone : kNamedCones) registerCone(cone, 5);
    for (const Cone& cone : random) registerCone(cone, 3);
    const std::pair<const wchar_t*, size_t> identifiers[] = {
        {L"TYC 9502-209-1", 1}, {L"HIP 103542", 3}, {L"TYC 1-1-1", 0}};
    const char* identifierNames[] = {"id/TYC 9502-209-1 (found)", "id/HIP 103542 (three stars)", "id/TYC 1-1-1 (not there)"};
    for (size_t i = 0; i < 3; ++i)
        benchmark::RegisterBenchmark(identifierNames[i], runIdentifier, std::wstring(identifiers[i].first), identifiers[i].second)
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("memory/one byte per cache line of the records", runMemoryPass)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, random);
    benchmark::Shutdown();
    return 0;
}
