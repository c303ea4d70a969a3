// The gnomonic projection: unit vectors of positions and their place on the tangent plane.
#include "present/gnomonic_projection.h"

#include "search/haversine.h"
#include "search/sky_trig.h"

namespace {

double dot(const SkyVector& a, const SkyVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

SkyVector skyVectorOf(double raDeg, double decDeg) {
    const double ra = raDeg * kDegToRad;
    const double dec = decDeg * kDegToRad;
    const double cosDec = skyCos(dec);
    return SkyVector{cosDec * skyCos(ra), cosDec * skySin(ra), skySin(dec)};
}

TangentPlane makeTangentPlane(double raDeg, double decDeg) {
    const double ra = raDeg * kDegToRad;
    const double dec = decDeg * kDegToRad;
    const double sinRa = skySin(ra), cosRa = skyCos(ra);
    const double sinDec = skySin(dec), cosDec = skyCos(dec);
    return TangentPlane{
        SkyVector{cosDec * cosRa, cosDec * sinRa, sinDec},
        SkyVector{-sinRa, cosRa, 0.0},
        SkyVector{-sinDec * cosRa, -sinDec * sinRa, cosDec},
    };
}

std::optional<PlanePoint> projectOnPlane(const TangentPlane& plane, const SkyVector& direction) {
    const double towardsCentre = dot(direction, plane.centre);
    if (!(towardsCentre > 0)) return std::nullopt;
    return PlanePoint{dot(direction, plane.east) / towardsCentre, dot(direction, plane.north) / towardsCentre};
}
