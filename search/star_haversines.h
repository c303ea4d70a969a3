// The haversines of many stars from one search centre, computed on vectors: the bits of
// coneHaversine for each star, whichever vector width the processor offers.
#pragma once

#include <cstddef>

#include "search/haversine.h"

enum class VectorWidth {
    Two,   // SSE2: every x86-64 processor
    Four,  // AVX2, when the processor has it
};

// The widest vectors this processor can run, asked once.
VectorWidth widestVectors();

// haversines[i] = the clamped haversine of (raDeg[i], decDeg[i]) from the centre, for i below
// count.
void starHaversines(const ConeCentre& centre, const double* raDeg, const double* decDeg, size_t count,
                    double* haversines, VectorWidth width = widestVectors());
