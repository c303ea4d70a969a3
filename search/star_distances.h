// The distances of many stars from one search centre, computed on vectors: for each star the
// bits of coneHaversine and separationArcmin, whichever vector width the processor offers.
#pragma once

#include <cstddef>

#include "search/haversine.h"
#include "search/vector_width.h"

// For i below count: haversines[i], the clamped haversine of (raDeg[i], decDeg[i]) from the
// centre, and separations[i], the angle it stands for in arcminutes.
void starDistances(const ConeCentre& centre, const double* raDeg, const double* decDeg, size_t count,
                   double* haversines, double* separations, VectorWidth width = widestVectors());
