// Cone search: the cells that can hold a match, then each of their stars tested exactly.
#include "search/cone_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "catalog/cell_geometry.h"
#include "search/star_distances.h"
#include "search/star_windows.h"

double haversineOfRadius(double radiusDeg) {
    const double s = skySin(radiusDeg * kDegToRad * 0.5);
    return s * s;
}

std::vector<uint32_t> coneCells(double raDeg, double decDeg, double radiusDeg) {
    const ConeCentre centre = makeConeCentre(raDeg, decDeg);
    const double cellThreshold = haversineOfRadius(radiusDeg + kCellMarginDeg);
    std::vector<uint32_t> cells;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        if (coneHaversine(centre, binCentreDeg(cellRaBin(c)), bandCentreDeg(cellBand(c))) <= cellThreshold)
            cells.push_back(c);
    }
    return cells;
}

namespace {

// Windows on the stored integers keep the trigonometry away from stars that cannot match:
// a declination window, and within it a right-ascension arc for each band of cells. They are
// drawn for a window radius a hair larger than the search radius. A star the exact test
// accepts has a haversine at most starThreshold, so its true distance exceeds the radius by no
// more than rounding (relative 1e-14 or so). The arcs need the slack: where the rim only
// touches a band, the room for right ascension at the radius is nil, yet a star on the band's
// edge a few units beside the touching point has its haversine rounded to starThreshold. The
// slack leaves that band a room of at least 4e-7 of starThreshold (at 5 deg; more at smaller
// radii), far above the rounding of the windows' own arithmetic, so no window ever drops a star
// that the exact test would keep (kWindowSlackDeg).

constexpr RaArc kFullCircle{0, kFullCircleE8};
constexpr RaArc kNoArc{0, -1};

// What one search computes before it looks at any cell or star.
struct ConeQuery {
    ConeCentre centre;         // raDeg, decDeg and cosDec = cos(decDeg x kDegToRad)
    double starThreshold;      // haversine of the radius; a star whose haversine is at most this matches
    double cellThreshold;      // haversine of radius + kCellMarginDeg; so is a cell's centre
    double windowRadiusDeg;    // the radius grown by the window slack
    double windowThreshold;    // haversine of windowRadiusDeg
    int64_t decLoE8;           // declination window on the stored integers, both ends included
    uint64_t decSpanE8;        //   from decLoE8 to decLoE8 + decSpanE8
};

bool arcsMeet(const RaArc& a, const RaArc& b) {
    if (a.spanE8 < 0 || b.spanE8 < 0) return false;
    return raPastStart(a, b.loE8) <= a.spanE8 || raPastStart(b, a.loE8) <= b.spanE8;
}

// The arc centred on raDeg with half-width halfWidthDeg, one unit wider at each end than the
// rounded-out degrees.
RaArc raArcAround(double raDeg, double halfWidthDeg) {
    const int64_t lo = static_cast<int64_t>(std::floor((raDeg - halfWidthDeg) * kE8PerDeg)) - 1;
    const int64_t hi = static_cast<int64_t>(std::ceil((raDeg + halfWidthDeg) * kE8PerDeg)) + 1;
    if (hi - lo >= kFullCircleE8) return kFullCircle;
    // With 0 <= raDeg <= 360 and halfWidthDeg >= 0, lo < 360 deg and hi >= 1 unit, so an arc
    // shorter than the circle starts above -360 deg: one turn at most brings it into [0, 360).
    // An end past 360 deg needs none, as raPastStart reads the arc modulo the circle.
    return RaArc{lo < 0 ? lo + kFullCircleE8 : lo, hi - lo};
}

// The right-ascension arc that holds every match with a declination in [southDeg, northDeg],
// or no arc when there can be none. At declination dec the haversine is
// cos(dec) x centre.cosDec x sin^2(dRa/2) + sin^2(dDec/2), so for a match in that range
//   sin^2(dRa/2) <= (windowThreshold - least sin^2(dDec/2)) / (least cos(dec) x centre.cosDec).
RaArc raArcOver(const ConeQuery& q, double southDeg, double northDeg) {
    // The part of the range inside the declination window, and its point nearest the centre.
    const double windowSouthDeg = std::clamp(q.centre.decDeg - q.windowRadiusDeg, southDeg, northDeg);
    const double windowNorthDeg = std::clamp(q.centre.decDeg + q.windowRadiusDeg, southDeg, northDeg);
    const double nearestDeg = std::clamp(q.centre.decDeg, windowSouthDeg, windowNorthDeg);
    const double sinHalfDec = sinHalfDifference(nearestDeg, q.centre.decDeg);
    const double raRoom = q.windowThreshold - sinHalfDec * sinHalfDec;  // left for the RA term
    if (raRoom < 0) return kNoArc;
    // cos is concave over [-90, 90] deg, so its least value on the part is at one of its ends.
    // Both cosines stay above 0 (cos(90 x kDegToRad) is 6.1e-17) and need no floor near a pole.
    // A part that ends within 0.0000573 deg of a pole (cos below 1e-6) belongs to a window at least
    // 0.01 deg wide reaching that close, which makes the quotient 43 or more: the full circle.
    // Above 1e-6 their relative rounding (3e-10 at most) is far below the slack's room.
    // centre.cosDec rounds by as much as 1e-6 of itself within 1e-8 deg of a pole, but it is the
    // very number the exact test multiplies by, so it cancels between the arc and the test.
    const double cosDecLeast = std::min(skyCos(windowSouthDeg * kDegToRad), skyCos(windowNorthDeg * kDegToRad));
    const double sinHalfRaSquared = raRoom / (cosDecLeast * q.centre.cosDec);
    if (sinHalfRaSquared >= 1) return kFullCircle;
    const double halfWidthDeg = 2 * skyAsin(std::sqrt(sinHalfRaSquared)) / kDegToRad;
    return raArcAround(q.centre.raDeg, halfWidthDeg);
}

ConeQuery makeConeQuery(double raDeg, double decDeg, double radiusDeg) {
    ConeQuery q;
    q.centre = makeConeCentre(raDeg, decDeg);
    q.starThreshold = haversineOfRadius(radiusDeg);
    q.cellThreshold = haversineOfRadius(radiusDeg + kCellMarginDeg);
    q.windowRadiusDeg = radiusDeg + kWindowSlackDeg;
    q.windowThreshold = haversineOfRadius(q.windowRadiusDeg);
    // A star's distance from the centre is at least its difference in declination.
    q.decLoE8 = static_cast<int64_t>(std::floor((decDeg - q.windowRadiusDeg) * kE8PerDeg)) - 1;
    const int64_t decHiE8 = static_cast<int64_t>(std::ceil((decDeg + q.windowRadiusDeg) * kE8PerDeg)) + 1;
    q.decSpanE8 = static_cast<uint64_t>(decHiE8 - q.decLoE8);
    return q;
}

// Consecutive cells of one band whose records phase two tests.
struct RecordRun {
    uint32_t first;  // first record of the first cell
    uint32_t end;    // one past the last record of the last cell
    RaArc arc;       // the right ascensions of the band's matches
};

// Phase one, the cells: the runs of records to test, in increasing record order. A cell
// qualifies when its closed area meets the declination window and the arc of its band (every
// record lies inside its cell's closed area) and its centre passes cellThreshold exactly as
// coneCells computes it; that test's sines and cosines are shared by all cells of a band or
// of a bin. The cells themselves are listed in `cells` when it is given.
std::vector<RecordRun> selectCells(const Catalog& catalog, const ConeQuery& q, std::vector<uint32_t>* cells = nullptr) {
    std::vector<RecordRun> runs;
    // Bands whose closed range [band x 5 - 90, band x 5 - 85] meets the declination window,
    // counted from the south pole in 1e-8 deg.
    const int64_t windowSouthE8 = std::max<int64_t>(q.decLoE8 + kNinetyDegE8, 0);
    const int64_t windowNorthE8 =
        std::min<int64_t>(q.decLoE8 + static_cast<int64_t>(q.decSpanE8) + kNinetyDegE8, 2 * kNinetyDegE8);
    const uint32_t firstBand = windowSouthE8 == 0 ? 0 : static_cast<uint32_t>((windowSouthE8 - 1) / kCellSizeE8);
    const uint32_t lastBand = std::min(static_cast<uint32_t>(windowNorthE8 / kCellSizeE8), kBandCount - 1);

    std::array<double, kRaBinCount> sinHalfRaOfBin;  // of each bin's centre; NaN until needed
    sinHalfRaOfBin.fill(std::numeric_limits<double>::quiet_NaN());
    for (uint32_t band = firstBand; band <= lastBand; ++band) {
        const RaArc bandArc = raArcOver(q, bandSouthDeg(band), bandNorthDeg(band));
        const double centreDecDeg = bandCentreDeg(band);
        const double cosDecOfBand = skyCos(centreDecDeg * kDegToRad);
        const double sinHalfDecOfBand = sinHalfDifference(centreDecDeg, q.centre.decDeg);
        bool previousQualified = false;  // bin - 1 of this band ended the last run
        for (uint32_t bin = 0; bin < kRaBinCount; ++bin) {
            const bool meetsArc = arcsMeet(bandArc, RaArc{bin * kCellSizeE8, kCellSizeE8});
            double& sinHalfRa = sinHalfRaOfBin[bin];
            if (meetsArc && std::isnan(sinHalfRa))
                sinHalfRa = sinHalfDifference(binCentreDeg(bin), q.centre.raDeg);
            // <= as in coneCells; equality decides no match, as a cell whose centre lies at
            // radius + 5.000001 deg lies wholly beyond radius + 1.46 deg.
            const bool qualifies = meetsArc && haversineOfParts(cosDecOfBand, q.centre.cosDec, sinHalfRa,
                                                                sinHalfDecOfBand) <= q.cellThreshold;
            if (qualifies) {
                const uint32_t cell = band * kRaBinCount + bin;
                if (cells != nullptr) cells->push_back(cell);
                const uint32_t end = cellStart(catalog, cell + 1);
                if (previousQualified) runs.back().end = end;
                else runs.push_back(RecordRun{cellStart(catalog, cell), end, bandArc});
            }
            previousQualified = qualifies;
        }
    }
    return runs;
}

// Records are tested in chunks: first the windows on the integers, which list the records
// inside; then the distances of those alone, on vectors; then starThreshold.
constexpr uint32_t kChunkRecords = 256;

// Records inside the windows, gathered over chunks so that the distances run on long vectors.
struct InsideRecords {
    static constexpr size_t kCapacity = 2 * kChunkRecords;  // room for one more chunk below half
    uint32_t records[kCapacity + kInsideSlack];
    size_t count = 0;
    double raDeg[kCapacity], decDeg[kCapacity];            // their positions
    double haversines[kCapacity], separations[kCapacity];  // and distances
};

// The exact test against starThreshold of the records gathered; the matches join the list in
// record order.
void testGathered(const Catalog& catalog, const ConeQuery& q, VectorWidth width, InsideRecords& gathered,
                  MatchList& matches) {
    for (size_t i = 0; i < gathered.count; ++i) {
        const StarRecord& record = catalog.records[gathered.records[i]];
        gathered.raDeg[i] = raDeg(record);
        gathered.decDeg[i] = decDeg(record);
    }
    starDistances(q.centre, gathered.raDeg, gathered.decDeg, gathered.count, gathered.haversines,
                  gathered.separations, width);
    for (size_t i = 0; i < gathered.count; ++i) {
        if (gathered.haversines[i] <= q.starThreshold)
            matches.entries.push_back(Match{gathered.records[i], gathered.separations[i]});
    }
    gathered.count = 0;
}

// Phase two, the stars: each record of the runs inside the windows gets the exact test
// against starThreshold.
void testStars(const Catalog& catalog, const ConeQuery& q, const std::vector<RecordRun>& runs,
               MatchList& matches) {
    // Room for every record of the runs, reserved once: the list never moves while it grows,
    // and only the pages that matches fill are ever touched.
    size_t recordsInRuns = 0;
    for (const RecordRun& run : runs) recordsInRuns += run.end - run.first;
    matches.entries.reserve(recordsInRuns);
    const VectorWidth width = widestVectors();
    InsideRecords gathered;
    for (const RecordRun& run : runs) {
        const StarWindows windows{q.decLoE8, q.decSpanE8, run.arc};
        for (uint32_t chunk = run.first; chunk < run.end; chunk += kChunkRecords) {
            gathered.count += recordsInsideWindows(catalog.records, chunk, std::min(run.end, chunk + kChunkRecords),
                                                   windows, gathered.records + gathered.count, width);
            if (gathered.count >= kChunkRecords) testGathered(catalog, q, width, gathered, matches);
        }
    }
    testGathered(catalog, q, width, gathered, matches);
}

// The sort spreads the entries over buckets of about this many entries each.
constexpr size_t kEntriesPerBucket = 2;
constexpr size_t kSmallestBucketSort = 64;  // below this, a comparison sort is as quick
constexpr size_t kLargestInsertionSort = 16;  // a bucket larger than this gets std::sort

// Insertion sort by matchLess: the quickest for the few entries of one bucket.
void insertionSort(Match* first, Match* last) {
    for (Match* i = first + 1; i < last; ++i) {
        const Match m = *i;
        Match* j = i;
        for (; j > first && matchLess(m, j[-1]); --j) *j = j[-1];
        *j = m;
    }
}

}  // namespace

void sortMatches(MatchList& matches) {
    std::vector<Match>& entries = matches.entries;
    const size_t n = entries.size();
    // Stars spread evenly over a cone's area, so its separations squared spread evenly too:
    // buckets of equal width in separation^2 get a few entries each. The bucket of an entry is
    // a non-decreasing function of its separation (each rounded step is), so sorting within
    // every bucket by matchLess sorts the whole list.
    double largestSquared = 0;  // the greatest separation^2
    bool allPlain = true;  // every separation finite and not negative
    for (const Match& m : entries) {
        allPlain = allPlain && m.separation >= 0 && m.separation <= 1e150;
        largestSquared = std::max(largestSquared, m.separation * m.separation);
    }
    if (n < kSmallestBucketSort || !allPlain || largestSquared == 0) {
        std::sort(entries.begin(), entries.end(), matchLess);
        return;
    }
    const size_t bucketCount = n / kEntriesPerBucket;
    // Bucket width: the greatest separation^2 falls in the last bucket.
    const double bucketsPerSquared = static_cast<double>(bucketCount - 1) / largestSquared;
    auto bucketOf = [&](const Match& m) {
        return std::min(static_cast<size_t>(m.separation * m.separation * bucketsPerSquared), bucketCount - 1);
    };
    // bucketStart[b]: where bucket b begins in the sorted list (its count is first gathered at
    // b + 1); the scatter moves it on to where the bucket ends.
    std::vector<uint32_t> bucketStart(bucketCount + 1, 0);
    for (const Match& m : entries) ++bucketStart[bucketOf(m) + 1];
    for (size_t b = 1; b <= bucketCount; ++b) bucketStart[b] += bucketStart[b - 1];
    std::vector<Match> sorted(n);  // the entries bucket by bucket, then in order
    for (const Match& m : entries) sorted[bucketStart[bucketOf(m)]++] = m;
    for (size_t b = 0; b < bucketCount; ++b) {
        Match* first = sorted.data() + (b == 0 ? 0 : bucketStart[b - 1]);  // bucket b's entries
        Match* last = sorted.data() + bucketStart[b];
        if (last - first <= static_cast<ptrdiff_t>(kLargestInsertionSort)) insertionSort(first, last);
        else std::sort(first, last, matchLess);
    }
    entries.swap(sorted);
}

std::vector<uint32_t> coneSearchCells(const Catalog& catalog, double raDeg, double decDeg, double radiusDeg) {
    std::vector<uint32_t> cells;
    selectCells(catalog, makeConeQuery(raDeg, decDeg, radiusDeg), &cells);
    return cells;
}

MatchList coneSearch(const Catalog& catalog, double raDeg, double decDeg, double radiusDeg) {
    const ConeQuery query = makeConeQuery(raDeg, decDeg, radiusDeg);
    MatchList matches;
    testStars(catalog, query, selectCells(catalog, query), matches);
    sortMatches(matches);
    return matches;
}
