// The gnomonic (tangent-plane) projection that a finder chart draws the sky with.
#pragma once

#include <optional>

// A direction on the sky as a vector of the equatorial frame: x towards RA 0 on the equator,
// y towards RA 90°, z towards the north pole. Unit length unless said otherwise.
struct SkyVector {
    double x;
    double y;
    double z;
};

// The unit vector of (raDeg, decDeg), through the search's own sin and cos, so every platform
// gets the same bits.
SkyVector skyVectorOf(double raDeg, double decDeg);

// The plane touching the sphere at a centre, with its two axes: east (increasing RA) and north.
// At a pole the axes are the limits of their formulas at the centre's RA: at the north pole
// the centre's meridian runs straight down from the centre, at the south pole straight up.
struct TangentPlane {
    SkyVector centre;
    SkyVector east;
    SkyVector north;
};

TangentPlane makeTangentPlane(double raDeg, double decDeg);

// Standard coordinates on the plane, in units of its distance from the sphere's centre (so a
// point at angle a from the centre lies tan(a) away from it).
struct PlanePoint {
    double east;
    double north;
};

// Where a direction lands on the plane, or nothing for a direction 90° or more from the
// centre, which the projection cannot show. The direction need not be of unit length.
std::optional<PlanePoint> projectOnPlane(const TangentPlane& plane, const SkyVector& direction);
