// Deterministic generator of the sample Supplement 1, made to go with the sample sky.
#pragma once

#include <string>
#include <vector>

#include "catalog/star_record.h"
#include "tools/suppl1_record.h"

// All 17,588 stars of the sample supplement, in no particular order, placed beside the stars of
// the main catalogue `mainRecords` (the sample sky), so that they follow its density, and given
// identifiers it does not use: no TYC of a main star, and HIP numbers from 1 to 120,404 that no
// main star carries. False with a sentence in `error` when the main catalogue leaves too few.
bool generateSampleSupplement(const std::vector<StarRecord>& mainRecords, std::vector<SupplementStar>& stars,
                              std::string& error);
