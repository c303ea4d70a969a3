// A list of targets matched against the catalogue in one go: for each target its nearest star,
// or every star, within a radius.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "catalog/catalog.h"
#include "search/match.h"

inline constexpr double kLargestMatchRadiusArcsec = 18000;  // 5 deg, the cone search's largest

struct CrossMatchSettings {
    double radiusArcsec = 2;  // greater than 0, at most kLargestMatchRadiusArcsec
    bool everyStar = false;   // every star within the radius, else only the nearest
    bool atEpoch = false;     // match the positions carried to J2000.0 + years by proper motion
    double years = 0;
    unsigned workers = 0;     // threads sharing the cells; 0: one for every 10,000 targets, at
                              // most sharingThreads(). The result is the same.
};

// One pair: the target's number in the list, the star with its separation in arcminutes, and
// a copy of the star's record, taken while its cell was at hand so that a caller writing the
// pairs in target order reads no record again.
struct TargetMatch {
    uint32_t target;
    Match match;
    StarRecord star;
};

// Called now and then with the work done so far out of the whole.
using ProgressReport = std::function<void(uint64_t done, uint64_t total)>;

// Where a pair is kept: which list, and where in it.
struct PairPlace {
    uint32_t list;
    uint32_t index;
};

// The pairs as the threads found them, and the order to read them in.
struct CrossMatchResult {
    std::vector<std::vector<TargetMatch>> lists;  // one per thread, in no particular order
    std::vector<PairPlace> order;                  // target order, nearest first within a target

    size_t size() const { return order.size(); }
    // Pair k in that order.
    const TargetMatch& operator[](size_t k) const { return lists[order[k].list][order[k].index]; }
};

// Every pair within the radius (the nearest star of each target unless everyStar), in target
// order and nearest first within a target, equal separations by record number. A star's
// haversine and separation have the bits the cone search gives for the same centre and star,
// and the radius is applied as the cone search applies it, so a target's pairs are the first
// entries of coneSearch around it. Targets lie in [0, 360] x [-90, 90] degrees.
//
// The plan: each target is filed under the 5-degree cells it reaches; then, cell by cell and
// only for the cells some target reaches, the cell's stars are put in declination strips of
// about one star each (a counting sort, dropped after the cell), and each target filed there
// tests only the stars of the strips its declination window covers. The targets filed under a
// cell lie together in memory, so the pass over the cells reads everything in order. At another
// epoch each target is filed under its own cell instead, and each cell of stars tests the
// targets of the cells its fastest star can have reached; a cell's motions are read only when
// a target lies within the farthest reach any accepted catalogue allows.
CrossMatchResult crossMatch(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                            const CrossMatchSettings& settings, const ProgressReport& progress = {});

// The stars of one cell in declination strips: positions (at the match epoch) and record
// numbers, strip after strip, in memory held elsewhere.
struct CellStrips {
    double lowDecDeg = 0;   // the least declination of the cell's stars
    double highDecDeg = 0;  // and the greatest
    double stripsPerDeg = 0;
    uint32_t stripCount = 0;
    uint32_t* stripStart = nullptr;  // stripCount + 1 entries
    double* raDeg = nullptr;         // one a star of the cell, as are decDeg and record
    double* decDeg = nullptr;
    uint32_t* record = nullptr;
};

// The strips of one catalogue's cells kept from one crossMatch call to the next at an epoch,
// where sorting a cell means carrying every star by its proper motion: a list matched a part at
// a time then carries and sorts each cell once, the first time a target reaches it. 24 bytes a
// star of the cells built (about 61 MB for the whole sky), in blocks taken once, whose pages
// are touched only for the cells built. They hold positions at one epoch: a call at another
// starts them afresh. At J2000 they are not used: sorting a cell again is quicker than reading
// it back. Owned by the caller, for one catalogue, and used by one crossMatch call at a time.
struct CrossMatchStrips {
    bool atEpoch = false;
    double years = 0;
    std::unique_ptr<double[]> raDeg, decDeg;        // by the catalogue's record numbers in cells
    std::unique_ptr<uint32_t[]> record;
    std::unique_ptr<uint32_t[]> stripStart;         // a cell's from its first record's number + 2 x cell
    std::vector<CellStrips> cells;                  // kCellCount once first used
    std::unique_ptr<std::once_flag[]> builtOnce;    // one a cell
};

// The same pairs, order and separations as crossMatch without kept strips.
CrossMatchResult crossMatch(const Catalog& catalog, std::span<const double> raDeg, std::span<const double> decDeg,
                            const CrossMatchSettings& settings, CrossMatchStrips& kept,
                            const ProgressReport& progress = {});
