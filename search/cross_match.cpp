// Cross-matching a target list: targets filed by cell, each reached cell's stars sorted into
// declination strips once, and the exact test of the cone search on the few stars nearby.
#include "search/cross_match.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "catalog/cell_geometry.h"
#include "search/cone_search.h"
#include "search/large_pages.h"
#include "search/proper_motion.h"

namespace {

constexpr double kPoleMarginDeg = 0.001;  // a cap this near a pole takes every right ascension
constexpr uint32_t kNoRecord = std::numeric_limits<uint32_t>::max();

// Half the width in right ascension, in degrees, of any cap of radius reachDeg centred in the
// band: that of the cap that reaches farthest from the equator; 180 when a cap comes near a
// pole. asin x <= x / sqrt(1 - x^2) gives a bound without an arc sine.
double raHalfWidthInBand(uint32_t band, double sinReach, double reachDeg) {
    const double south = bandSouthDeg(band), north = bandNorthDeg(band);
    const double farthest = std::max(std::fabs(south - reachDeg), std::fabs(north + reachDeg));
    if (farthest >= 90 - kPoleMarginDeg) return 180;
    const double ratio = sinReach / skyCos(farthest * kDegToRad);
    if (!(ratio < 0.99)) return 180;
    const double bound = ratio / std::sqrt(1 - ratio * ratio) / kDegToRad;
    return bound * (1 + 1e-9) + 1e-7;
}

// The half widths of every band for one reach.
std::array<double, kBandCount> raHalfWidths(double reachDeg) {
    const double sinReach = reachDeg >= 90 ? 1 : skySin(reachDeg * kDegToRad);
    std::array<double, kBandCount> widths;
    for (uint32_t band = 0; band < kBandCount; ++band) widths[band] = raHalfWidthInBand(band, sinReach, reachDeg);
    return widths;
}

// Files the target under every cell its cap of radius reachDeg meets.
void fileTarget(uint32_t target, double raDeg, double decDeg, double reachDeg,
                const std::array<double, kBandCount>& halfWidths, std::vector<uint64_t>& cellTargets) {
    const double halfWidth = halfWidths[bandOfDec(decDeg)];
    int64_t firstBin = 0, binCount = kRaBinCount;
    if (halfWidth < 180) {
        firstBin = binOfRa(raDeg - halfWidth);
        const int64_t lastBin = binOfRa(raDeg + halfWidth);
        binCount = std::min<int64_t>(lastBin - firstBin + 1, kRaBinCount);
    }
    const uint32_t lastBand = bandOfDec(decDeg + reachDeg);
    for (uint32_t band = bandOfDec(decDeg - reachDeg); band <= lastBand; ++band) {
        for (int64_t k = 0; k < binCount; ++k) {
            const int64_t bin = ((firstBin + k) % kRaBinCount + kRaBinCount) % kRaBinCount;
            const uint64_t cell = band * kRaBinCount + static_cast<uint64_t>(bin);
            cellTargets.push_back(cell << 32 | target);
        }
    }
}

// The stars of one cell in declination strips: positions (at the match epoch) and record
// numbers, strip after strip. Kept for one cell only; the buffers are reused.
struct CellStrips {
    double lowDec = 0;       // the least declination of the cell's stars
    double highDec = 0;      // and the greatest
    double stripsPerDeg = 0;
    uint32_t stripCount = 0;
    std::vector<uint32_t> stripStart;  // stripCount + 1 entries
    std::vector<double> raDeg, decDeg;
    std::vector<uint32_t> record;
    std::vector<double> looseRa, looseDec;  // the positions in record order, before the sort
    std::vector<uint32_t> stripOf;
};

uint32_t stripOfDec(const CellStrips& s, double decDeg) {
    const double at = std::floor((decDeg - s.lowDec) * s.stripsPerDeg);
    return static_cast<uint32_t>(std::clamp(at, 0.0, static_cast<double>(s.stripCount - 1)));
}

void buildStrips(const Catalog& catalog, uint32_t cell, const CrossMatchSettings& settings, CellStrips& s) {
    const uint32_t first = cellStart(catalog, cell);
    const uint32_t count = cellStart(catalog, cell + 1) - first;
    s.looseRa.resize(count);
    s.looseDec.resize(count);
    s.lowDec = 90;
    s.highDec = -90;
    for (uint32_t i = 0; i < count; ++i) {
        const StarRecord* r = catalog.records + first + i;
        // The same doubles the cone search computes from the stored integers.
        double ra = raDeg(*r);
        double dec = decDeg(*r);
        if (settings.atEpoch) {
            float pm[2];
            std::memcpy(pm, &r->pmRa, sizeof pm);
            const SkyPosition moved = positionAtEpoch(ra, dec, pm[0], pm[1], settings.years);
            ra = moved.raDeg;
            dec = moved.decDeg;
        }
        s.looseRa[i] = ra;
        s.looseDec[i] = dec;
        s.lowDec = std::min(s.lowDec, dec);
        s.highDec = std::max(s.highDec, dec);
    }
    s.stripCount = std::max<uint32_t>(count, 1);
    s.stripsPerDeg = s.highDec > s.lowDec ? s.stripCount / (s.highDec - s.lowDec) : 0;
    s.stripStart.assign(s.stripCount + 1, 0);
    s.stripOf.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        s.stripOf[i] = stripOfDec(s, s.looseDec[i]);
        ++s.stripStart[s.stripOf[i] + 1];
    }
    for (uint32_t k = 1; k <= s.stripCount; ++k) s.stripStart[k] += s.stripStart[k - 1];
    s.raDeg.resize(count);
    s.decDeg.resize(count);
    s.record.resize(count);
    // Filled from each strip's start, which moves on to the next strip's start; then shifted
    // back. Within a strip the stars stay in record order.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = s.stripStart[s.stripOf[i]]++;
        s.raDeg[at] = s.looseRa[i];
        s.decDeg[at] = s.looseDec[i];
        s.record[at] = first + i;
    }
    for (uint32_t k = s.stripCount; k > 0; --k) s.stripStart[k] = s.stripStart[k - 1];
    s.stripStart[0] = 0;
}

// A target filed under a cell, with what its tests read.
struct FiledTarget {
    double raDeg, decDeg;
    double raHalfWidth;  // of the cap of the window radius
    uint32_t target;
};

// What every target's test shares.
struct MatchTest {
    double starThreshold;     // haversine of the radius
    double windowRadiusDeg;   // the radius grown by the window slack
};

// Tests the stars of the strips the target's declination window covers; each star within the
// radius goes to report(record, separation).
template <class Report>
void testTarget(const CellStrips& s, const MatchTest& test, double raDeg, double decDeg, double raHalfWidth,
                Report report) {
    const double south = decDeg - test.windowRadiusDeg, north = decDeg + test.windowRadiusDeg;
    if (s.stripStart[s.stripCount] == 0 || north < s.lowDec || south > s.highDec) return;
    const uint32_t end = s.stripStart[stripOfDec(s, north) + 1];
    bool haveCentre = false;
    ConeCentre centre{};
    for (uint32_t i = s.stripStart[stripOfDec(s, south)]; i < end; ++i) {
        const double dec = s.decDeg[i];
        if (dec < south || dec > north) continue;
        double dRa = std::fabs(s.raDeg[i] - raDeg);
        if (dRa > 180) dRa = 360 - dRa;
        if (dRa > raHalfWidth) continue;
        if (!haveCentre) {
            centre = makeConeCentre(raDeg, decDeg);
            haveCentre = true;
        }
        const double h = coneHaversine(centre, s.raDeg[i], dec);
        if (h <= test.starThreshold) report(s.record[i], separationArcmin(h));
    }
}

// The pairs one worker found.
struct WorkerPairs {
    std::vector<TargetMatch> found;
    std::vector<uint32_t> slotOfTarget;  // nearest only: where each target's best is in found
};

// A pair into the worker's list: every one, or the target's nearest so far. A target has at
// most one nearest pair per cell it is filed under, so a list reserved for those never grows.
void keepPair(WorkerPairs& mine, bool everyStar, const TargetMatch& pair) {
    if (everyStar) {
        mine.found.push_back(pair);
        return;
    }
    uint32_t& slot = mine.slotOfTarget[pair.target];
    if (slot == kNoRecord) {
        slot = static_cast<uint32_t>(mine.found.size());
        mine.found.push_back(pair);
    } else if (matchLess(pair.match, mine.found[slot].match)) {
        mine.found[slot] = pair;
    }
}

// Below this many targets a second worker costs more than it saves.
constexpr size_t kTargetsForTwoWorkers = 20'000;

unsigned workersFor(const CrossMatchSettings& settings, size_t targetCount) {
    if (settings.workers != 0) return settings.workers;
    return targetCount >= kTargetsForTwoWorkers && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

// Runs work(w) for every worker w, the first on the calling thread, and waits for all.
template <class Work>
void onWorkers(unsigned count, Work work) {
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < count; ++w) helpers.emplace_back(work, w);
    work(0u);
    for (std::thread& helper : helpers) helper.join();
}

// The largest total proper motion in the catalogue, in mas/yr; absent or not finite ones
// count as none, as positionAtEpoch leaves those stars in place.
double largestProperMotion(const Catalog& catalog) {
    double largest = 0;
    for (uint32_t n = 0; n < kRecordCount; ++n) {
        float pm[2];
        std::memcpy(pm, &catalog.records[n].pmRa, sizeof pm);
        const double total = std::hypot(static_cast<double>(pm[0]), static_cast<double>(pm[1]));
        if (std::isfinite(total)) largest = std::max(largest, total);
    }
    return largest;
}

}  // namespace

CrossMatchResult crossMatch(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                            const CrossMatchSettings& settings, const ProgressReport& progress) {
    const size_t targetCount = raDeg.size();
    const double radiusDeg = settings.radiusArcsec / 3600;
    const MatchTest test{haversineOfRadius(radiusDeg), radiusDeg + kWindowSlackDeg};
    // A star at another epoch may have left its cell by as much as its motion carried it, so
    // targets reach that much further for the cells to look in.
    double reachDeg = test.windowRadiusDeg;
    if (settings.atEpoch) reachDeg += displacementBoundDeg(largestProperMotion(catalog), settings.years);
    reachDeg = std::min(reachDeg, 180.0);
    const std::array<double, kBandCount> reachWidths = raHalfWidths(reachDeg);
    const std::array<double, kBandCount> windowWidths = raHalfWidths(test.windowRadiusDeg);

    // Each target filed under the cells it reaches, as (cell << 32 | target); then put in
    // cell order by a counting sort, each with what its tests read. The workers file a share
    // of the targets each and put them in place together: within a cell, the first worker's
    // come first, so the order is the one a single worker gives. Memory is touched as little
    // as may be: every new page costs more than the work done on it.
    const unsigned workerCount = workersFor(settings, targetCount);
    std::vector<std::vector<uint64_t>> filedBy(workerCount);
    std::vector<std::vector<uint32_t>> countBy(workerCount, std::vector<uint32_t>(kCellCount, 0));
    onWorkers(workerCount, [&](unsigned w) {
        const size_t first = targetCount * w / workerCount, end = targetCount * (w + 1) / workerCount;
        std::vector<uint64_t>& filed = filedBy[w];
        reserveWithLargePages(filed, (end - first) + (end - first) / 8);
        for (size_t t = first; t < end; ++t)
            fileTarget(static_cast<uint32_t>(t), raDeg[t], decDeg[t], reachDeg, reachWidths, filed);
        for (uint64_t entry : filed) ++countBy[w][entry >> 32];
    });
    std::vector<uint32_t> cellFirst(kCellCount + 1, 0);
    std::vector<std::vector<uint32_t>> nextBy(workerCount, std::vector<uint32_t>(kCellCount));
    for (uint32_t c = 0; c < kCellCount; ++c) {
        uint32_t at = cellFirst[c];
        for (unsigned w = 0; w < workerCount; ++w) {
            nextBy[w][c] = at;
            at += countBy[w][c];
        }
        cellFirst[c + 1] = at;
    }
    const uint64_t totalWork = cellFirst[kCellCount];
    // Left without a first value: every entry is written once below.
    std::unique_ptr<FiledTarget[]> byCell(new FiledTarget[totalWork]);
    preferLargePages(byCell.get(), totalWork * sizeof(FiledTarget));
    onWorkers(workerCount, [&](unsigned w) {
        std::vector<uint32_t>& next = nextBy[w];
        for (uint64_t entry : filedBy[w]) {
            const uint32_t t = static_cast<uint32_t>(entry);
            byCell[next[entry >> 32]++] = FiledTarget{raDeg[t], decDeg[t], windowWidths[bandOfDec(decDeg[t])], t};
        }
        std::vector<uint64_t>().swap(filedBy[w]);
    });

    // The cells are shared out between the workers in runs of about equal work; each worker
    // keeps its own pairs (for the nearest star alone, each target's best so far, found
    // through its own slotOfTarget), which are merged after.
    std::vector<uint32_t> firstCellOf(workerCount + 1, kCellCount);
    firstCellOf[0] = 0;
    for (unsigned w = 1; w < workerCount; ++w) {
        const uint64_t share = totalWork * w / workerCount;
        firstCellOf[w] = static_cast<uint32_t>(std::upper_bound(cellFirst.begin(), cellFirst.end() - 1, share) -
                                               cellFirst.begin());
        firstCellOf[w] = std::max(firstCellOf[w], firstCellOf[w - 1]);
    }
    std::vector<WorkerPairs> workers(workerCount);
    std::atomic<uint64_t> workDone{0};
    auto runWorker = [&](unsigned w) {
        WorkerPairs& mine = workers[w];
        if (!settings.everyStar) {
            reserveWithLargePages(mine.slotOfTarget, targetCount);
            mine.slotOfTarget.assign(targetCount, kNoRecord);
            reserveWithLargePages(mine.found, (cellFirst[firstCellOf[w + 1]] - cellFirst[firstCellOf[w]]));
        }
        CellStrips strips;
        for (uint32_t cell = firstCellOf[w]; cell < firstCellOf[w + 1]; ++cell) {
            if (cellFirst[cell] == cellFirst[cell + 1]) continue;
            buildStrips(catalog, cell, settings, strips);
            for (uint32_t k = cellFirst[cell]; k < cellFirst[cell + 1]; ++k) {
                const FiledTarget& target = byCell[k];
                testTarget(strips, test, target.raDeg, target.decDeg, target.raHalfWidth,
                           [&](uint32_t record, double separation) {
                               keepPair(mine, settings.everyStar,
                                        TargetMatch{target.target, Match{record, separation},
                                                    readRecord(catalog.records + record)});
                           });
            }
            workDone += cellFirst[cell + 1] - cellFirst[cell];
            // Progress is told from the calling thread alone.
            if (w == 0 && progress) progress(workDone.load(), totalWork);
        }
    };
    onWorkers(workerCount, runWorker);
    if (progress) progress(totalWork, totalWork);

    // The workers' lists stay where they are; the order says where to read each pair.
    CrossMatchResult result;
    size_t pairCount = 0;
    for (WorkerPairs& worker : workers) {
        pairCount += worker.found.size();
        result.lists.push_back(std::move(worker.found));
    }
    const auto& lists = result.lists;
    auto pairAt = [&](PairPlace p) -> const TargetMatch& { return lists[p.list][p.index]; };
    if (!settings.everyStar) {
        reserveWithLargePages(result.order, targetCount);
        for (size_t t = 0; t < targetCount; ++t) {
            PairPlace best{kNoRecord, kNoRecord};
            for (unsigned w = 0; w < workerCount; ++w) {
                const uint32_t slot = workers[w].slotOfTarget[t];
                if (slot == kNoRecord) continue;
                const PairPlace here{w, slot};
                if (best.list == kNoRecord || matchLess(pairAt(here).match, pairAt(best).match)) best = here;
            }
            if (best.list != kNoRecord) result.order.push_back(best);
        }
        return result;
    }
    // Target order first; a target's own pairs, which came cell by cell, nearest first.
    reserveWithLargePages(result.order, pairCount);
    for (uint32_t w = 0; w < workerCount; ++w)
        for (uint32_t i = 0; i < lists[w].size(); ++i) result.order.push_back(PairPlace{w, i});
    std::sort(result.order.begin(), result.order.end(), [&](PairPlace a, PairPlace b) {
        const TargetMatch& x = pairAt(a);
        const TargetMatch& y = pairAt(b);
        if (x.target != y.target) return x.target < y.target;
        return matchLess(x.match, y.match);
    });
    return result;
}
