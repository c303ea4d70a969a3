// Where a star stands at another epoch, for the finder chart's --epoch.
//
// To be replaced by the shared proper-motion propagation of the search core once it exists,
// so that the chart and the cross-match move stars the same way.
#pragma once

#include "catalog/star_record.h"
#include "present/gnomonic_projection.h"

// The epoch of the catalogue's positions (Julian years).
inline constexpr double kCatalogEpochYear = 2000.0;

// The star's direction `years` Julian years after the catalogue epoch (negative: before), with
// zero parallax and zero radial velocity: its unit vector plus the proper-motion velocity times
// the years, scaled back to unit length. This is exact on the sphere for straight motion through
// space at constant speed seen from far away. A star without proper motion stays where it is.
SkyVector starDirectionAtEpoch(const StarRecord& star, double years);
