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
#include <mutex>
#include <thread>

#include "catalog/cell_geometry.h"
#include "search/cone_search.h"
#include "search/proper_motion.h"
#include "search/run_on_threads.h"

namespace {

constexpr double kPoleMarginDeg = 0.001;  // a cap this near a pole takes every right ascension
constexpr uint32_t kNoRecord = std::numeric_limits<uint32_t>::max();

// Half the width in right ascension, in degrees, of any cap of radius reachDeg centred in the
// band: that of the cap that reaches farthest from the equator; 180 when a cap comes near a
// pole. asin x <= x / sqrt(1 - x^2) gives a bound without an arc sine.
double raHalfWidthDegInBand(uint32_t band, double sinReach, double reachDeg) {
    const double south = bandSouthDeg(band), north = bandNorthDeg(band);
    const double farthest = std::max(std::fabs(south - reachDeg), std::fabs(north + reachDeg));
    if (farthest >= 90 - kPoleMarginDeg) return 180;
    const double ratio = sinReach / skyCos(farthest * kDegToRad);
    if (!(ratio < 0.99)) return 180;
    const double bound = ratio / std::sqrt(1 - ratio * ratio) / kDegToRad;
    return bound * (1 + 1e-9) + 1e-7;
}

// The half widths in degrees of every band for one reach.
std::array<double, kBandCount> raHalfWidthsDeg(double reachDeg) {
    const double sinReach = reachDeg >= 90 ? 1 : skySin(reachDeg * kDegToRad);
    std::array<double, kBandCount> widths;
    for (uint32_t band = 0; band < kBandCount; ++band) widths[band] = raHalfWidthDegInBand(band, sinReach, reachDeg);
    return widths;
}

// Every cell the target's cap of radius reachDeg meets, in the order of their numbers within
// each band; visit(cell) for each.
template <class Visit>
void forCellsOfTarget(double raDeg, double decDeg, double reachDeg, const std::array<double, kBandCount>& halfWidthsDeg,
                      Visit visit) {
    const double halfWidthDeg = halfWidthsDeg[bandOfDec(decDeg)];
    int64_t firstBin = 0, binCount = kRaBinCount;
    if (halfWidthDeg < 180) {
        firstBin = binOfRa(raDeg - halfWidthDeg);
        const int64_t lastBin = binOfRa(raDeg + halfWidthDeg);
        binCount = std::min<int64_t>(lastBin - firstBin + 1, kRaBinCount);
    }
    const uint32_t lastBand = bandOfDec(decDeg + reachDeg);
    for (uint32_t band = bandOfDec(decDeg - reachDeg); band <= lastBand; ++band) {
        for (int64_t k = 0; k < binCount; ++k) {
            const int64_t bin = ((firstBin + k) % kRaBinCount + kRaBinCount) % kRaBinCount;
            visit(band * kRaBinCount + static_cast<uint32_t>(bin));
        }
    }
}

// What sorting a cell into strips needs only while it sorts; reused from cell to cell.
struct StripScratch {
    std::vector<double> looseRa, looseDec;  // the positions in record order, before the sort
    std::vector<uint32_t> stripOf;
};

uint32_t stripOfDec(const CellStrips& s, double decDeg) {
    const double at = std::floor((decDeg - s.lowDecDeg) * s.stripsPerDeg);
    return static_cast<uint32_t>(std::clamp(at, 0.0, static_cast<double>(s.stripCount - 1)));
}

void buildStrips(const Catalog& catalog, uint32_t cell, const CrossMatchSettings& settings, CellStrips& s,
                 StripScratch& scratch) {
    const uint32_t first = cellStart(catalog, cell);
    const uint32_t count = cellStart(catalog, cell + 1) - first;
    scratch.looseRa.resize(count);
    scratch.looseDec.resize(count);
    scratch.stripOf.resize(count);
    s.lowDecDeg = 90;
    s.highDecDeg = -90;
    for (uint32_t i = 0; i < count; ++i) {
        const StarRecord* r = catalog.records + first + i;
        __builtin_prefetch(r + 16);  // the records are read once, a cell at a time: ask ahead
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
        scratch.looseRa[i] = ra;
        scratch.looseDec[i] = dec;
        s.lowDecDeg = std::min(s.lowDecDeg, dec);
        s.highDecDeg = std::max(s.highDecDeg, dec);
    }
    s.stripCount = std::max<uint32_t>(count, 1);
    s.stripsPerDeg = s.highDecDeg > s.lowDecDeg ? s.stripCount / (s.highDecDeg - s.lowDecDeg) : 0;
    std::fill_n(s.stripStart, s.stripCount + 1, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        scratch.stripOf[i] = stripOfDec(s, scratch.looseDec[i]);
        ++s.stripStart[scratch.stripOf[i] + 1];
    }
    for (uint32_t k = 1; k <= s.stripCount; ++k) s.stripStart[k] += s.stripStart[k - 1];
    // Filled from each strip's start, which moves on to the next strip's start; then shifted
    // back. Within a strip the stars stay in record order.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = s.stripStart[scratch.stripOf[i]]++;
        s.raDeg[at] = scratch.looseRa[i];
        s.decDeg[at] = scratch.looseDec[i];
        s.record[at] = first + i;
    }
    for (uint32_t k = s.stripCount; k > 0; --k) s.stripStart[k] = s.stripStart[k - 1];
    s.stripStart[0] = 0;
}

// Where a worker gets a cell's strips: from the kept ones, built there by the first worker to
// need them, or else sorted afresh into its own buffers, which the next cell overwrites.
struct StripSource {
    CrossMatchStrips* kept;  // null: none kept
    std::vector<uint32_t> ownStripStart, ownRecord;
    std::vector<double> ownRa, ownDec;
    CellStrips own;
    StripScratch scratch;
};

void readThrough(const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    char sink = 0;
    for (size_t offset = 0; offset < bytes; offset += 64) sink ^= at[offset];
    asm volatile("" : : "r"(sink));
}

const CellStrips& stripsOfCell(const Catalog& catalog, uint32_t cell, const CrossMatchSettings& settings,
                               StripSource& source) {
    if (source.kept == nullptr) {
        const uint32_t count = cellStart(catalog, cell + 1) - cellStart(catalog, cell);
        source.ownStripStart.resize(std::max<uint32_t>(count, 1) + 1);
        source.ownRa.resize(count);
        source.ownDec.resize(count);
        source.ownRecord.resize(count);
        source.own.stripStart = source.ownStripStart.data();
        source.own.raDeg = source.ownRa.data();
        source.own.decDeg = source.ownDec.data();
        source.own.record = source.ownRecord.data();
        buildStrips(catalog, cell, settings, source.own, source.scratch);
        return source.own;
    }
    CrossMatchStrips& kept = *source.kept;
    CellStrips& strips = kept.cells[cell];
    const uint32_t first = cellStart(catalog, cell);
    bool builtHere = false;
    std::call_once(kept.builtOnce[cell], [&] {
        strips.stripStart = kept.stripStart.get() + first + 2 * cell;
        strips.raDeg = kept.raDeg.get() + first;
        strips.decDeg = kept.decDeg.get() + first;
        strips.record = kept.record.get() + first;
        buildStrips(catalog, cell, settings, strips, source.scratch);
        builtHere = true;
    });
    if (!builtHere) {
        // Strips sorted in an earlier part are long out of the cache, and so are the records
        // the kept pairs copy: read through in order once, rather than missed one by one.
        const uint32_t count = cellStart(catalog, cell + 1) - first;
        readThrough(catalog.records + first, count * sizeof(StarRecord));
        readThrough(strips.raDeg, count * sizeof(double));
        readThrough(strips.decDeg, count * sizeof(double));
        readThrough(strips.record, count * sizeof(uint32_t));
        readThrough(strips.stripStart, (strips.stripCount + 1) * sizeof(uint32_t));
    }
    return strips;
}

// A target filed under a cell, with what its tests read.
struct FiledTarget {
    double raDeg, decDeg;
    uint32_t target;
};

// What every target's test shares.
struct MatchTest {
    double starThreshold;     // haversine of the radius
    double windowRadiusDeg;   // the radius grown by the window slack
    std::array<double, kBandCount> windowWidthsDeg;  // the half widths in RA of a cap of that radius
};

// Tests the stars of the strips the target's declination window covers; each star within the
// radius goes to report(record, separationArcmin).
template <class Report>
void testTarget(const CellStrips& s, const MatchTest& test, const FiledTarget& target, Report report) {
    const double raDeg = target.raDeg, decDeg = target.decDeg;
    const double south = decDeg - test.windowRadiusDeg, north = decDeg + test.windowRadiusDeg;
    if (s.stripStart[s.stripCount] == 0 || north < s.lowDecDeg || south > s.highDecDeg) return;
    // Looked up here rather than kept with every filed target: that would be 8 bytes more of
    // fresh memory a target.
    const double raHalfWidthDeg = test.windowWidthsDeg[bandOfDec(decDeg)];
    const uint32_t end = s.stripStart[stripOfDec(s, north) + 1];
    bool haveCentre = false;
    ConeCentre centre{};
    for (uint32_t i = s.stripStart[stripOfDec(s, south)]; i < end; ++i) {
        const double dec = s.decDeg[i];
        if (dec < south || dec > north) continue;
        double dRa = std::fabs(s.raDeg[i] - raDeg);
        if (dRa > 180) dRa = 360 - dRa;
        if (dRa > raHalfWidthDeg) continue;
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
// The star's record is copied only into a pair that is kept.
void keepPair(WorkerPairs& mine, bool everyStar, uint32_t target, Match match, const Catalog& catalog) {
    if (everyStar) {
        mine.found.push_back(TargetMatch{target, match, readRecord(catalog.records + match.record)});
        return;
    }
    uint32_t& slot = mine.slotOfTarget[target];
    if (slot == kNoRecord) {
        slot = static_cast<uint32_t>(mine.found.size());
        mine.found.push_back(TargetMatch{target, match, readRecord(catalog.records + match.record)});
    } else if (matchLess(match, mine.found[slot].match)) {
        mine.found[slot] = TargetMatch{target, match, readRecord(catalog.records + match.record)};
    }
}

// Room in a worker's lists for `pairs` pairs and, for the nearest star alone, a slot a target.
// Taken on the calling thread, from the heap whose freed blocks the next part reuses, rather
// than from an arena a helper thread may have of its own.
void reserveLists(WorkerPairs& worker, size_t pairs, bool everyStar, size_t targetCount) {
    worker.found.reserve(pairs);
    if (!everyStar) worker.slotOfTarget.reserve(targetCount);
}

// The targets filed from k on lie far apart in the slots of a long list: their slots are asked
// for this many targets ahead.
constexpr uint32_t kSlotsAhead = 16;

// A worker costs more than it saves unless it has this many targets of its own.
constexpr size_t kTargetsForAWorker = 10'000;

unsigned workersFor(const CrossMatchSettings& settings, size_t targetCount) {
    if (settings.workers != 0) return settings.workers;
    return static_cast<unsigned>(std::clamp<size_t>(targetCount / kTargetsForAWorker, 1, sharingThreads()));
}

// Runs work(w) for every worker w, the first on the calling thread, and waits for all.
template <class Work>
void onWorkers(unsigned count, Work work) {
    runOnThreads(count, work);
}

// The largest total proper motion in the catalogue, in mas/yr; absent or not finite ones
// count as none, as positionAtEpoch leaves those stars in place.
double largestProperMotion(const Catalog& catalog) {
    double largest = 0;
    const uint32_t recordCount = cellStart(catalog, kCellCount);  // the supplement's too
    for (uint32_t n = 0; n < recordCount; ++n) {
        float pm[2];
        std::memcpy(pm, &catalog.records[n].pmRa, sizeof pm);
        const double total = std::hypot(static_cast<double>(pm[0]), static_cast<double>(pm[1]));
        if (std::isfinite(total)) largest = std::max(largest, total);
    }
    return largest;
}

// How far targets reach for the stars they test, in degrees (the window radius), with the half
// widths in right ascension of a cap of that size, band by band. At another epoch targets stay
// in their own cells and each cell of stars reaches out for them instead (matchMovedStars).
struct MatchReach {
    MatchTest test;
    double reachDeg;
    std::array<double, kBandCount> reachWidthsDeg;  // of a cap of reachDeg, for the filing
};

MatchReach matchReach(const CrossMatchSettings& settings) {
    const double radiusDeg = settings.radiusArcsec / 3600;
    MatchReach r;
    const double windowRadiusDeg = radiusDeg + kWindowSlackDeg;
    r.test = MatchTest{haversineOfRadius(radiusDeg), windowRadiusDeg, raHalfWidthsDeg(windowRadiusDeg)};
    r.reachDeg = std::min(windowRadiusDeg, 180.0);
    r.reachWidthsDeg = raHalfWidthsDeg(r.reachDeg);
    return r;
}

// The targets filed under the cells they reach, cell after cell; within a cell in target
// order.
struct FiledTargets {
    std::vector<uint32_t> cellFirst;        // kCellCount + 1 entries: where each cell's targets start
    std::unique_ptr<FiledTarget[]> byCell;  // cellFirst[kCellCount] of them

    uint64_t total() const { return cellFirst[kCellCount]; }
    uint64_t inCells(uint32_t first, uint32_t end) const { return cellFirst[end] - cellFirst[first]; }
};

// Phase one, the filing: each target under every cell it reaches, put in cell order by a
// counting sort. The workers file a share of the targets each and put them in place together:
// within a cell, the first worker's come first, so the order is the one a single worker gives.
// The cells of a target are found twice, once to count and once to place, rather than kept in
// between: every new page costs more than the work done on it.
FiledTargets fileTargets(std::span<const double> raDeg, std::span<const double> decDeg, const MatchReach& reach,
                         unsigned workerCount) {
    const size_t targetCount = raDeg.size();
    auto shareOf = [&](unsigned w) {
        return std::pair<size_t, size_t>{targetCount * w / workerCount, targetCount * (w + 1) / workerCount};
    };
    std::vector<std::vector<uint32_t>> countBy(workerCount, std::vector<uint32_t>(kCellCount, 0));
    onWorkers(workerCount, [&](unsigned w) {
        const auto [first, end] = shareOf(w);
        uint32_t* count = countBy[w].data();
        for (size_t t = first; t < end; ++t)
            forCellsOfTarget(raDeg[t], decDeg[t], reach.reachDeg, reach.reachWidthsDeg, [&](uint32_t cell) { ++count[cell]; });
    });
    FiledTargets filed;
    filed.cellFirst.assign(kCellCount + 1, 0);
    std::vector<std::vector<uint32_t>> nextBy(workerCount, std::vector<uint32_t>(kCellCount));
    for (uint32_t c = 0; c < kCellCount; ++c) {
        uint32_t at = filed.cellFirst[c];
        for (unsigned w = 0; w < workerCount; ++w) {
            nextBy[w][c] = at;
            at += countBy[w][c];
        }
        filed.cellFirst[c + 1] = at;
    }
    const uint64_t total = filed.total();
    // Left without a first value: every entry is written once below.
    filed.byCell.reset(new FiledTarget[total]);
    onWorkers(workerCount, [&](unsigned w) {
        const auto [first, end] = shareOf(w);
        uint32_t* next = nextBy[w].data();
        FiledTarget* byCell = filed.byCell.get();
        for (size_t t = first; t < end; ++t) {
            const FiledTarget target{raDeg[t], decDeg[t], static_cast<uint32_t>(t)};
            forCellsOfTarget(target.raDeg, target.decDeg, reach.reachDeg, reach.reachWidthsDeg,
                             [&](uint32_t cell) { byCell[next[cell]++] = target; });
        }
    });
    return filed;
}

// Phase two, the sharing: the first cell of each worker's run, runs of about equal work;
// workerCount + 1 entries, the last kCellCount.
std::vector<uint32_t> shareCells(const FiledTargets& filed, unsigned workerCount) {
    std::vector<uint32_t> firstCellOf(workerCount + 1, kCellCount);
    firstCellOf[0] = 0;
    for (unsigned w = 1; w < workerCount; ++w) {
        const uint64_t share = filed.total() * w / workerCount;
        firstCellOf[w] = static_cast<uint32_t>(
            std::upper_bound(filed.cellFirst.begin(), filed.cellFirst.end() - 1, share) - filed.cellFirst.begin());
        firstCellOf[w] = std::max(firstCellOf[w], firstCellOf[w - 1]);
    }
    return firstCellOf;
}

// Phase three, the matching: each worker builds the strips of its cells in turn and tests the
// targets filed there, keeping its own pairs (for the nearest star alone, each target's best so
// far, found through its own slotOfTarget).
std::vector<WorkerPairs> matchCells(const Catalog& catalog, const FiledTargets& filed,
                                    const std::vector<uint32_t>& firstCellOf, const MatchTest& test,
                                    const CrossMatchSettings& settings, size_t targetCount, CrossMatchStrips* kept,
                                    const ProgressReport& progress) {
    const unsigned workerCount = static_cast<unsigned>(firstCellOf.size() - 1);
    std::vector<WorkerPairs> workers(workerCount);
    // Room for a pair a filed target: all the nearest-only list can take, and a first guess for
    // every star; a reservation takes no memory until written.
    for (unsigned w = 0; w < workerCount; ++w)
        reserveLists(workers[w], filed.inCells(firstCellOf[w], firstCellOf[w + 1]), settings.everyStar, targetCount);
    std::atomic<uint64_t> workDone{0};
    onWorkers(workerCount, [&](unsigned w) {
        // Filled here and moved back at the end: the workers' records lie side by side, and
        // each pair kept would write a cache line the other worker reads.
        WorkerPairs mine = std::move(workers[w]);
        if (!settings.everyStar) mine.slotOfTarget.assign(targetCount, kNoRecord);
        const uint32_t workEnd = filed.cellFirst[firstCellOf[w + 1]];
        StripSource source{kept, {}, {}, {}, {}, {}, {}};
        for (uint32_t cell = firstCellOf[w]; cell < firstCellOf[w + 1]; ++cell) {
            const uint64_t cellTargets = filed.inCells(cell, cell + 1);
            if (cellTargets == 0) continue;
            const CellStrips& strips = stripsOfCell(catalog, cell, settings, source);
            for (uint32_t k = filed.cellFirst[cell]; k < filed.cellFirst[cell + 1]; ++k) {
                if (!settings.everyStar && k + kSlotsAhead < workEnd)
                    __builtin_prefetch(&mine.slotOfTarget[filed.byCell[k + kSlotsAhead].target]);
                const FiledTarget& target = filed.byCell[k];
                testTarget(strips, test, target, [&](uint32_t record, double separationArcmin) {
                    keepPair(mine, settings.everyStar, target.target, Match{record, separationArcmin}, catalog);
                });
            }
            workDone += cellTargets;
            // Progress is told from the calling thread alone.
            if (w == 0 && progress) progress(workDone.load(), filed.total());
        }
        workers[w] = std::move(mine);
    });
    if (progress) progress(filed.total(), filed.total());
    return workers;
}

// Phase four, the ordering: the workers' lists stay where they are, and the order says where to
// read each pair: target order, nearest first within a target.
CrossMatchResult orderPairs(std::vector<WorkerPairs>& workers, bool everyStar, size_t targetCount) {
    const unsigned workerCount = static_cast<unsigned>(workers.size());
    CrossMatchResult result;
    size_t pairCount = 0;
    for (WorkerPairs& worker : workers) {
        pairCount += worker.found.size();
        result.lists.push_back(std::move(worker.found));
    }
    const auto& lists = result.lists;
    auto pairAt = [&](PairPlace p) -> const TargetMatch& { return lists[p.list][p.index]; };
    if (!everyStar) {
        // Each target's best of the workers' bests.
        result.order.reserve(targetCount);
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
    result.order.reserve(pairCount);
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


// ---- at another epoch ----------------------------------------------------------------------
// A star may have left its cell by as far as its motion carried it, and the fastest stars are
// few: rather than every target reaching as far as the fastest star of the sky, each target is
// filed under the one cell that holds it, and each cell of stars reaches for the targets as far
// as its own fastest star can have gone. Only the cells within the farthest reach any accepted
// catalogue allows of some target have their motions read.

// The cell that holds the position (RA 360 is RA 0).
uint32_t homeCellOf(double raDeg, double decDeg) {
    const int64_t bin = (binOfRa(raDeg) % kRaBinCount + kRaBinCount) % kRaBinCount;
    return bandOfDec(decDeg) * kRaBinCount + static_cast<uint32_t>(bin);
}

// Every cell holding a point within reachDeg of some point of the cell, each once: the bands
// the grown declination range covers and the bins of the widest right-ascension half width a
// cap of that radius centred in the cell's band can have (the same bound the filing uses, from
// the star's side). visit returns false to stop.
template <class Visit>
void forCellsNear(uint32_t cell, double reachDeg, Visit visit) {
    const uint32_t band = cellBand(cell), bin = cellRaBin(cell);
    const double sinReach = reachDeg >= 90 ? 1 : skySin(reachDeg * kDegToRad);
    const double halfWidthDeg = raHalfWidthDegInBand(band, sinReach, reachDeg);
    int64_t firstBin = 0, binCount = kRaBinCount;
    if (halfWidthDeg < 180) {
        firstBin = binOfRa(bin * kCellSizeDeg - halfWidthDeg);
        const int64_t lastBin = binOfRa((bin + 1) * kCellSizeDeg + halfWidthDeg);
        binCount = std::min<int64_t>(lastBin - firstBin + 1, kRaBinCount);
    }
    const uint32_t lastBand = bandOfDec(bandNorthDeg(band) + reachDeg);
    for (uint32_t b = bandOfDec(bandSouthDeg(band) - reachDeg); b <= lastBand; ++b)
        for (int64_t k = 0; k < binCount; ++k) {
            const int64_t near = ((firstBin + k) % kRaBinCount + kRaBinCount) % kRaBinCount;
            if (!visit(b * kRaBinCount + static_cast<uint32_t>(near))) return;
        }
}

// The targets by the cell that holds each, in target order within a cell.
FiledTargets fileTargetsAtHome(std::span<const double> raDeg, std::span<const double> decDeg) {
    const size_t targetCount = raDeg.size();
    std::vector<uint32_t> homeOf(targetCount);
    FiledTargets filed;
    filed.cellFirst.assign(kCellCount + 1, 0);
    for (size_t t = 0; t < targetCount; ++t) {
        homeOf[t] = homeCellOf(raDeg[t], decDeg[t]);
        ++filed.cellFirst[homeOf[t] + 1];
    }
    for (uint32_t c = 0; c < kCellCount; ++c) filed.cellFirst[c + 1] += filed.cellFirst[c];
    std::vector<uint32_t> next(filed.cellFirst.begin(), filed.cellFirst.end() - 1);
    filed.byCell.reset(new FiledTarget[targetCount]);
    for (size_t t = 0; t < targetCount; ++t)
        filed.byCell[next[homeOf[t]]++] = FiledTarget{raDeg[t], decDeg[t], static_cast<uint32_t>(t)};
    return filed;
}

// How far the stars of a cell reach for targets at the epoch: the window radius and as far as
// the cell's fastest star can have moved.
double cellReachDeg(const MatchReach& reach, double largestMotionMasYr, double years) {
    return std::min(reach.test.windowRadiusDeg + displacementBoundDeg(largestMotionMasYr, years), 180.0);
}

bool anyTargetNear(const FiledTargets& home, uint32_t cell, double reachDeg) {
    bool found = false;
    forCellsNear(cell, reachDeg, [&](uint32_t near) {
        found = home.inCells(near, near + 1) != 0;
        return !found;
    });
    return found;
}

// The cells whose stars may meet a target at the epoch, each with its reach: first those
// within the farthest reach, then of those the ones whose own fastest star gets there.
struct StarCell {
    uint32_t cell;
    double reachDeg;
};

std::vector<StarCell> cellsThatReachTargets(const Catalog& catalog, const FiledTargets& home, const MatchReach& reach,
                                            double years) {
    // The main catalogue's checks bound every motion; the supplement's do not, but it is small
    // enough to be read whole for its fastest star.
    const bool mainCatalogue = cellStart(catalog, kCellCount) == kRecordCount;
    const double farthestDeg = cellReachDeg(
        reach, mainCatalogue ? kLargestAcceptedProperMotionMasYr : largestProperMotion(catalog), years);
    std::vector<StarCell> cells;
    for (uint32_t cell = 0; cell < kCellCount; ++cell) {
        if (cellStart(catalog, cell) == cellStart(catalog, cell + 1) || !anyTargetNear(home, cell, farthestDeg)) continue;
        const double reachDeg = cellReachDeg(reach, largestProperMotionInCell(catalog, cell), years);
        if (anyTargetNear(home, cell, reachDeg)) cells.push_back(StarCell{cell, reachDeg});
    }
    return cells;
}

// The matching at the epoch: each worker takes a run of the cells (about equal numbers of
// stars), builds a cell's strips and tests the targets of every cell its stars reach.
std::vector<WorkerPairs> matchMovedStars(const Catalog& catalog, const FiledTargets& home,
                                         const std::vector<StarCell>& cells, unsigned workerCount,
                                         const MatchTest& test, const CrossMatchSettings& settings, size_t targetCount,
                                         CrossMatchStrips* kept, const ProgressReport& progress) {
    std::vector<size_t> firstOf(workerCount + 1, cells.size());
    {
        uint64_t stars = 0;
        for (const StarCell& c : cells) stars += cellStart(catalog, c.cell + 1) - cellStart(catalog, c.cell);
        uint64_t before = 0;
        unsigned w = 1;
        firstOf[0] = 0;
        for (size_t k = 0; k < cells.size() && w < workerCount; ++k) {
            while (w < workerCount && before >= stars * w / workerCount) firstOf[w++] = k;
            before += cellStart(catalog, cells[k].cell + 1) - cellStart(catalog, cells[k].cell);
        }
    }
    std::vector<WorkerPairs> workers(workerCount);
    // A pair a target, untouched until written: the nearest-only list never grows.
    for (WorkerPairs& worker : workers) reserveLists(worker, targetCount, settings.everyStar, targetCount);
    std::atomic<uint64_t> cellsDone{0};
    onWorkers(workerCount, [&](unsigned w) {
        // Filled here and moved back at the end: the workers' records lie side by side, and
        // each pair kept would write a cache line the other worker reads.
        WorkerPairs mine = std::move(workers[w]);
        if (!settings.everyStar) mine.slotOfTarget.assign(targetCount, kNoRecord);
        StripSource source{kept, {}, {}, {}, {}, {}, {}};
        for (size_t k = firstOf[w]; k < firstOf[w + 1]; ++k) {
            const CellStrips& strips = stripsOfCell(catalog, cells[k].cell, settings, source);
            forCellsNear(cells[k].cell, cells[k].reachDeg, [&](uint32_t near) {
                for (uint32_t i = home.cellFirst[near]; i < home.cellFirst[near + 1]; ++i) {
                    const FiledTarget& target = home.byCell[i];
                    testTarget(strips, test, target, [&](uint32_t record, double separationArcmin) {
                        keepPair(mine, settings.everyStar, target.target, Match{record, separationArcmin}, catalog);
                    });
                }
                return true;
            });
            ++cellsDone;
            // Progress is told from the calling thread alone.
            if (w == 0 && progress) progress(cellsDone.load(), cells.size());
        }
        workers[w] = std::move(mine);
    });
    if (progress) progress(cells.size(), cells.size());
    return workers;
}

// Strips kept for other positions are dropped; a fresh set has every cell still to build.
void keepStripsFor(CrossMatchStrips& kept, const Catalog& catalog, const CrossMatchSettings& settings) {
    const double years = settings.atEpoch ? settings.years : 0;
    if (!kept.cells.empty() && kept.atEpoch == settings.atEpoch && kept.years == years) return;
    kept.atEpoch = settings.atEpoch;
    kept.years = years;
    // Left without first values: a cell's share is written when the cell is built, and a page
    // no cell reaches is never touched.
    const size_t stars = cellStart(catalog, kCellCount);
    kept.raDeg.reset(new double[stars]);
    kept.decDeg.reset(new double[stars]);
    kept.record.reset(new uint32_t[stars]);
    kept.stripStart.reset(new uint32_t[stars + 2 * kCellCount]);
    kept.cells.assign(kCellCount, CellStrips{});
    kept.builtOnce.reset(new std::once_flag[kCellCount]);
}

CrossMatchResult matchAll(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                          const CrossMatchSettings& settings, CrossMatchStrips* kept, const ProgressReport& progress) {
    const MatchReach reach = matchReach(settings);
    const unsigned workerCount = workersFor(settings, raDeg.size());
    if (settings.atEpoch) {
        const FiledTargets home = fileTargetsAtHome(raDeg, decDeg);
        const std::vector<StarCell> cells = cellsThatReachTargets(catalog, home, reach, settings.years);
        std::vector<WorkerPairs> workers = matchMovedStars(catalog, home, cells, workerCount, reach.test, settings,
                                                           raDeg.size(), kept, progress);
        return orderPairs(workers, settings.everyStar, raDeg.size());
    }
    const FiledTargets filed = fileTargets(raDeg, decDeg, reach, workerCount);
    const std::vector<uint32_t> firstCellOf = shareCells(filed, workerCount);
    std::vector<WorkerPairs> workers =
        matchCells(catalog, filed, firstCellOf, reach.test, settings, raDeg.size(), kept, progress);
    return orderPairs(workers, settings.everyStar, raDeg.size());
}

}  // namespace

CrossMatchResult crossMatch(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                            const CrossMatchSettings& settings, const ProgressReport& progress) {
    return matchAll(catalog, raDeg, decDeg, settings, nullptr, progress);
}

CrossMatchResult crossMatch(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                            const CrossMatchSettings& settings, CrossMatchStrips& kept, const ProgressReport& progress) {
    // At J2000 a cell's strips cost a pass over its records and a counting sort, less than
    // reading kept ones back from memory; at an epoch every star's position costs trig.
    if (!settings.atEpoch) return matchAll(catalog, raDeg, decDeg, settings, nullptr, progress);
    keepStripsFor(kept, catalog, settings);
    return matchAll(catalog, raDeg, decDeg, settings, &kept, progress);
}
