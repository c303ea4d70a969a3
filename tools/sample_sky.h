// Deterministic generator of the sample sky: a full-size catalogue with the real sky's shape.
#pragma once

#include <vector>

#include "catalog/star_record.h"

// All 2,539,913 records of the sample sky, in no particular order.
std::vector<StarRecord> generateSampleSky();
