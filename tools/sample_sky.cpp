// Deterministic generator of the sample sky.
#include "tools/sample_sky.h"

std::vector<StarRecord> generateSampleSky() { return {}; }
