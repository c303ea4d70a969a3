// Measuring the whole-catalogue figures of a catalogue and comparing them with Tycho-2's.
#include "tools/published_figures.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "catalog/sky_cell.h"

namespace {

bool isAbsent(float value) { return std::bit_cast<uint32_t>(value) == kAbsentBits; }

// "2,539,913": groups of three digits, as the catalogue description writes its counts.
std::string countText(uint64_t value) {
    char digits[24];
    const std::string plain(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    std::string text;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) text += ',';
        text += plain[i];
    }
    return text;
}

// "-89.88966316" from -8,988,966,316: the stored integer's digits, exact.
std::string degreesText(int64_t angleE8) {
    const uint64_t magnitude =
        angleE8 < 0 ? 0 - static_cast<uint64_t>(angleE8) : static_cast<uint64_t>(angleE8);
    char digits[24];
    std::string fraction(digits, std::to_chars(digits, digits + sizeof digits,
                                               magnitude % 100'000'000 + 100'000'000).ptr);
    std::string whole(digits, std::to_chars(digits, digits + sizeof digits,
                                            magnitude / 100'000'000).ptr);
    return (angleE8 < 0 ? "-" : "") + whole + "." + fraction.substr(1);
}

// A stored binary32 with the decimals of its field: the text it was read from.
std::string decimalText(float value, int decimals) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                           std::chars_format::fixed, decimals)
                                 .ptr);
}

template <class Value, class Format>
std::string rangeText(Value min, Value max, Format format) {
    return min > max ? std::string("none") : format(min) + " to " + format(max);
}

std::string listText(const uint32_t* values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i > 0 ? "; " : "") + countText(values[i]);
    return text;
}

// How many values occur exactly twice, exactly three times and more often, in a sorted list.
template <class Value>
void countRepeats(const std::vector<Value>& sorted, uint32_t& twice, uint32_t& thrice,
                  uint32_t& more) {
    twice = thrice = more = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        twice += j - i == 2;
        thrice += j - i == 3;
        more += j - i > 3;
        i = j;
    }
}

// The digits of a tyc's part as a number; the blob's tyc is "%04u %05u %u".
uint32_t tycPart(const StarRecord& r, size_t offset, size_t length) {
    uint32_t value = 0;
    for (size_t i = offset; i < offset + length; ++i)
        value = value * 10 + static_cast<uint32_t>(r.tyc[i] - '0');
    return value;
}

}  // namespace

CatalogFigures publishedTycho2Figures() {
    CatalogFigures f;
    f.records = 2'539'913;
    const uint32_t first[6] = {0, 45, 107, 161, 217, 267};
    std::copy(first, first + 6, f.firstIndexEntries);
    const uint32_t last[3] = {2'539'812, 2'539'863, 2'539'913};
    std::copy(last, last + 3, f.lastIndexEntries);
    f.cellRecordsMin = 29;
    f.cellRecordsMax = 5'457;
    f.raMinE8 = 33'949;
    f.raMaxE8 = 35'999'988'138;
    f.decMinE8 = -8'988'966'316;
    f.decMaxE8 = 8'983'233'298;
    f.onCellBoundary = 0;
    f.btAbsent = 91;
    f.btAbsentWithoutMotion = 17;
    f.vtAbsent = 20;
    f.bothMagnitudesAbsent = 0;
    f.motionAbsent = 109'445;
    f.motionHalfAbsent = 0;
    f.btMin = 2.183f;
    f.btMax = 16.581f;
    f.vtMin = 1.905f;
    f.vtMax = 15.193f;
    f.pmRaMin = -4418.0f;
    f.pmRaMax = 6544.2f;
    f.pmDecMin = -5774.3f;
    f.pmDecMax = 10277.3f;
    f.tyc1Min = 1;
    f.tyc1Max = 9537;
    f.tyc2Min = 1;
    f.tyc2Max = 12121;
    f.tyc3Counts[0] = 0;
    f.tyc3Counts[1] = 2'528'898;
    f.tyc3Counts[2] = 10'860;
    f.tyc3Counts[3] = 155;
    f.tycCarriedTwice = 0;
    f.hipRecords = 119'740;
    f.hipNumbers = 116'821;
    f.hipMin = 1;
    f.hipMax = 120'404;
    f.hipSharedByTwo = 2'899;
    f.hipSharedByThree = 10;
    f.hipSharedByMore = 0;
    f.positionsSharedByTwo = 6'541;
    f.positionsSharedByMore = 0;
    return f;
}

CatalogFigures measureCatalogFigures(const Catalog& catalog) {
    CatalogFigures f;
    f.records = cellStart(catalog, kCellCount);
    for (uint32_t c = 0; c < 6; ++c) f.firstIndexEntries[c] = cellStart(catalog, c);
    for (uint32_t c = 0; c < 3; ++c) f.lastIndexEntries[c] = cellStart(catalog, kCellCount - 2 + c);
    f.cellRecordsMin = UINT32_MAX;
    for (uint32_t c = 0; c < kCellCount; ++c) {
        const uint32_t n = cellStart(catalog, c + 1) - cellStart(catalog, c);
        f.cellRecordsMin = std::min(f.cellRecordsMin, n);
        f.cellRecordsMax = std::max(f.cellRecordsMax, n);
    }

    const float inf = std::numeric_limits<float>::infinity();
    f.raMinE8 = f.decMinE8 = INT64_MAX;
    f.raMaxE8 = f.decMaxE8 = INT64_MIN;
    f.btMin = f.vtMin = f.pmRaMin = f.pmDecMin = inf;
    f.btMax = f.vtMax = f.pmRaMax = f.pmDecMax = -inf;
    f.tyc1Min = f.tyc2Min = UINT32_MAX;
    std::vector<uint64_t> tycs;
    std::vector<int32_t> hips;
    tycs.reserve(f.records);
    for (uint32_t n = 0; n < f.records; ++n) {
        const StarRecord r = readRecord(catalog.records + n);
        f.raMinE8 = std::min(f.raMinE8, r.raE8);
        f.raMaxE8 = std::max(f.raMaxE8, r.raE8);
        f.decMinE8 = std::min(f.decMinE8, r.decE8);
        f.decMaxE8 = std::max(f.decMaxE8, r.decE8);
        f.onCellBoundary += r.raE8 % kCellSizeE8 == 0 || (r.decE8 + kNinetyDegE8) % kCellSizeE8 == 0;

        const bool noBt = isAbsent(r.bt), noVt = isAbsent(r.vt);
        const bool noPmRa = isAbsent(r.pmRa), noPmDec = isAbsent(r.pmDec);
        f.btAbsent += noBt;
        f.btAbsentWithoutMotion += noBt && noPmRa && noPmDec;
        f.vtAbsent += noVt;
        f.bothMagnitudesAbsent += noBt && noVt;
        f.motionAbsent += noPmRa && noPmDec;
        f.motionHalfAbsent += noPmRa != noPmDec;
        if (!noBt) f.btMin = std::min(f.btMin, r.bt), f.btMax = std::max(f.btMax, r.bt);
        if (!noVt) f.vtMin = std::min(f.vtMin, r.vt), f.vtMax = std::max(f.vtMax, r.vt);
        if (!noPmRa) f.pmRaMin = std::min(f.pmRaMin, r.pmRa), f.pmRaMax = std::max(f.pmRaMax, r.pmRa);
        if (!noPmDec)
            f.pmDecMin = std::min(f.pmDecMin, r.pmDec), f.pmDecMax = std::max(f.pmDecMax, r.pmDec);

        const uint32_t tyc1 = tycPart(r, 0, 4), tyc2 = tycPart(r, 5, 5), tyc3 = tycPart(r, 11, 1);
        f.tyc1Min = std::min(f.tyc1Min, tyc1), f.tyc1Max = std::max(f.tyc1Max, tyc1);
        f.tyc2Min = std::min(f.tyc2Min, tyc2), f.tyc2Max = std::max(f.tyc2Max, tyc2);
        ++f.tyc3Counts[tyc3 >= 1 && tyc3 <= 3 ? tyc3 : 0];
        tycs.push_back((uint64_t{tyc1} * 100'000 + tyc2) * 10 + tyc3);
        if (r.hip > 0) hips.push_back(r.hip);
    }

    std::sort(tycs.begin(), tycs.end());
    f.tycCarriedTwice = static_cast<uint32_t>(
        tycs.size() - static_cast<size_t>(std::unique(tycs.begin(), tycs.end()) - tycs.begin()));
    tycs = {};

    std::sort(hips.begin(), hips.end());
    f.hipRecords = static_cast<uint32_t>(hips.size());
    f.hipMin = hips.empty() ? 1 : static_cast<uint32_t>(hips.front());
    f.hipMax = hips.empty() ? 0 : static_cast<uint32_t>(hips.back());
    countRepeats(hips, f.hipSharedByTwo, f.hipSharedByThree, f.hipSharedByMore);
    f.hipNumbers = static_cast<uint32_t>(std::unique(hips.begin(), hips.end()) - hips.begin());

    std::vector<std::pair<int64_t, int64_t>> positions(f.records);
    for (uint32_t n = 0; n < f.records; ++n) {
        const StarRecord r = readRecord(catalog.records + n);
        positions[n] = {r.raE8, r.decE8};
    }
    std::sort(positions.begin(), positions.end());
    uint32_t sharedByThree = 0;
    countRepeats(positions, f.positionsSharedByTwo, sharedByThree, f.positionsSharedByMore);
    f.positionsSharedByMore += sharedByThree;
    return f;
}

std::vector<FigureComparison> compareFigures(const CatalogFigures& published,
                                             const CatalogFigures& found) {
    struct Figure {
        const char* name;
        std::string (*text)(const CatalogFigures&);
    };
    static const Figure figures[] = {
        {"records", [](const CatalogFigures& f) { return countText(f.records); }},
        {"first index entries", [](const CatalogFigures& f) { return listText(f.firstIndexEntries, 6); }},
        {"last three index entries", [](const CatalogFigures& f) { return listText(f.lastIndexEntries, 3); }},
        {"records per cell",
         [](const CatalogFigures& f) { return rangeText(f.cellRecordsMin, f.cellRecordsMax, countText); }},
        {"right ascension (deg)",
         [](const CatalogFigures& f) { return rangeText(f.raMinE8, f.raMaxE8, degreesText); }},
        {"declination (deg)",
         [](const CatalogFigures& f) { return rangeText(f.decMinE8, f.decMaxE8, degreesText); }},
        {"records on a cell boundary", [](const CatalogFigures& f) { return countText(f.onCellBoundary); }},
        {"BT absent", [](const CatalogFigures& f) { return countText(f.btAbsent); }},
        {"BT absent, no proper motion either",
         [](const CatalogFigures& f) { return countText(f.btAbsentWithoutMotion); }},
        {"VT absent", [](const CatalogFigures& f) { return countText(f.vtAbsent); }},
        {"BT and VT both absent", [](const CatalogFigures& f) { return countText(f.bothMagnitudesAbsent); }},
        {"proper motion absent", [](const CatalogFigures& f) { return countText(f.motionAbsent); }},
        {"proper motion absent in one part only",
         [](const CatalogFigures& f) { return countText(f.motionHalfAbsent); }},
        {"BT (mag)",
         [](const CatalogFigures& f) {
             return rangeText(f.btMin, f.btMax, [](float v) { return decimalText(v, 3); });
         }},
        {"VT (mag)",
         [](const CatalogFigures& f) {
             return rangeText(f.vtMin, f.vtMax, [](float v) { return decimalText(v, 3); });
         }},
        {"pmRA (mas/yr)",
         [](const CatalogFigures& f) {
             return rangeText(f.pmRaMin, f.pmRaMax, [](float v) { return decimalText(v, 1); });
         }},
        {"pmDE (mas/yr)",
         [](const CatalogFigures& f) {
             return rangeText(f.pmDecMin, f.pmDecMax, [](float v) { return decimalText(v, 1); });
         }},
        {"TYC1", [](const CatalogFigures& f) { return rangeText(f.tyc1Min, f.tyc1Max, countText); }},
        {"TYC2", [](const CatalogFigures& f) { return rangeText(f.tyc2Min, f.tyc2Max, countText); }},
        {"records by TYC3",
         [](const CatalogFigures& f) {
             std::string text = "1: " + countText(f.tyc3Counts[1]) + "; 2: " + countText(f.tyc3Counts[2]) +
                                "; 3: " + countText(f.tyc3Counts[3]);
             return f.tyc3Counts[0] == 0 ? text : text + "; other: " + countText(f.tyc3Counts[0]);
         }},
        {"TYC carried by more than one record",
         [](const CatalogFigures& f) { return countText(f.tycCarriedTwice); }},
        {"records with a HIP number", [](const CatalogFigures& f) { return countText(f.hipRecords); }},
        {"distinct HIP numbers", [](const CatalogFigures& f) { return countText(f.hipNumbers); }},
        {"HIP", [](const CatalogFigures& f) { return rangeText(f.hipMin, f.hipMax, countText); }},
        {"HIP numbers shared",
         [](const CatalogFigures& f) {
             return countText(f.hipSharedByTwo) + " by two records; " + countText(f.hipSharedByThree) +
                    " by three; " + countText(f.hipSharedByMore) + " by more";
         }},
        {"positions shared",
         [](const CatalogFigures& f) {
             return countText(f.positionsSharedByTwo) + " by two records; " +
                    countText(f.positionsSharedByMore) + " by more";
         }},
    };
    std::vector<FigureComparison> comparisons;
    for (const Figure& figure : figures)
        comparisons.push_back({figure.name, figure.text(published), figure.text(found)});
    return comparisons;
}

std::vector<FigureComparison> comparePublishedFigures(const Catalog& catalog) {
    return compareFigures(publishedTycho2Figures(), measureCatalogFigures(catalog));
}

std::string publishedFiguresReport(const std::string& blobName,
                                   const std::vector<FigureComparison>& figures) {
    std::string text;
    size_t differing = 0;
    for (const FigureComparison& figure : figures) {
        if (figure.published == figure.found) continue;
        ++differing;
        text += "warning: " + blobName + ": " + figure.figure + ": published " + figure.published +
                ", found " + figure.found + "\n";
    }
    if (differing == 0)
        return blobName + " matches the published figures of Tycho-2 (" + countText(figures.size()) +
               " of " + countText(figures.size()) + ")\n";
    return text + "warning: " + blobName + " differs from the published figures of Tycho-2 in " +
           countText(differing) + " of " + countText(figures.size()) + " (listed above)\n";
}
