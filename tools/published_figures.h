// The whole-catalogue figures published for the Tycho-2 main catalogue, measured on a
// catalogue and compared, so a conversion can say whether it gave the catalogue it should.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog.h"

// The figures of one catalogue. Positions in 1e-8 deg as stored, magnitudes and proper
// motions as the stored binary32 (mag, mas/yr); a range with nothing in it has its minimum
// above its maximum.
struct CatalogFigures {
    uint32_t records = 0;
    uint32_t firstIndexEntries[6] = {};
    uint32_t lastIndexEntries[3] = {};  // index[2590], index[2591], index[2592]
    uint32_t cellRecordsMin = 0, cellRecordsMax = 0;
    int64_t raMinE8 = 0, raMaxE8 = 0, decMinE8 = 0, decMaxE8 = 0;
    uint32_t onCellBoundary = 0;  // RA or Dec a whole multiple of 5 deg, the poles among them
    uint32_t btAbsent = 0, btAbsentWithoutMotion = 0, vtAbsent = 0, bothMagnitudesAbsent = 0;
    uint32_t motionAbsent = 0, motionHalfAbsent = 0;
    float btMin = 0, btMax = 0, vtMin = 0, vtMax = 0;
    float pmRaMin = 0, pmRaMax = 0, pmDecMin = 0, pmDecMax = 0;
    uint32_t tyc1Min = 0, tyc1Max = 0, tyc2Min = 0, tyc2Max = 0;
    uint32_t tyc3Counts[4] = {};  // records with TYC3 1, 2 and 3; [0] any other TYC3
    uint32_t tycCarriedTwice = 0;  // identifiers carried by more than one record
    uint32_t hipRecords = 0, hipNumbers = 0, hipMin = 0, hipMax = 0;
    uint32_t hipSharedByTwo = 0, hipSharedByThree = 0, hipSharedByMore = 0;
    uint32_t positionsSharedByTwo = 0, positionsSharedByMore = 0;
};

// The figures published for the Tycho-2 main catalogue (Høg et al. 2000, CDS I/259), as its
// records read into the blob.
CatalogFigures publishedTycho2Figures();

// The same figures measured on `catalog`, whose index[2592] gives its record count: one pass
// over the records, then sorts of their identifiers (8 bytes a record) and positions (16 bytes
// a record), one after the other.
CatalogFigures measureCatalogFigures(const Catalog& catalog);

// One figure by name with its published value and the value found, both as text in the same
// form ("2,539,913", "2.183 to 16.581"), so the figure matches when the texts are equal.
struct FigureComparison {
    std::string figure;
    std::string published;
    std::string found;
};

std::vector<FigureComparison> compareFigures(const CatalogFigures& published,
                                             const CatalogFigures& found);

// compareFigures of the published figures and those of `catalog`.
std::vector<FigureComparison> comparePublishedFigures(const Catalog& catalog);

// The outcome as lines for the user, naming the blob: "catalog.blob matches the published
// figures of Tycho-2 (26 of 26)", or a warning line per figure that differs ("warning:
// catalog.blob: BT absent: published 91, found 92") and then the count of those that differ.
std::string publishedFiguresReport(const std::string& blobName,
                                   const std::vector<FigureComparison>& figures);
