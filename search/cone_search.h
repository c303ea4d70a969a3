// Every star within a radius of a sky position, nearest first, with its distance.
#pragma once

#include <cstdint>
#include <vector>

#include "catalog/catalog.h"
#include "search/haversine.h"
#include "search/match.h"

inline constexpr double kCellMarginDeg = 5.000001;  // covers the 3.535 deg half-diagonal of a cell
// Added to a search radius to draw the windows that pick the stars worth the exact test, so
// that no window drops a star the exact test keeps.
inline constexpr double kWindowSlackDeg = 1e-6;

// Haversine of an angle: sin(angle/2) squared.
double haversineOfRadius(double radiusDeg);

// The cells whose centre passes the cell test (its coneHaversine at most the haversine of
// radiusDeg + kCellMarginDeg), in increasing order. coneSearch tests
// the records of those among them whose area reaches into the cone's windows.
std::vector<uint32_t> coneCells(double raDeg, double decDeg, double radiusDeg);

// The cells whose records coneSearch tests, in increasing order: those of coneCells whose area
// also reaches into the cone's declination window and right-ascension arcs.
std::vector<uint32_t> coneSearchCells(const Catalog& catalog, double raDeg, double decDeg, double radiusDeg);

// Puts the list in matchLess order: the same list whatever order the entries came in.
void sortMatches(MatchList& matches);

// Every record within radiusDeg of the centre, nearest first, equal distances by record number.
// Callers guarantee 0 <= raDeg <= 360, -90 <= decDeg <= 90, 0.01 <= radiusDeg <= 5.
MatchList coneSearch(const Catalog& catalog, double raDeg, double decDeg, double radiusDeg);
