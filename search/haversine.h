// The haversine of the angle between a position and a search centre, in the one order of
// operations that cell centres and stars share, and the angle it stands for, for one position
// or a vector of them.
#pragma once

#include "search/sky_trig.h"

// Inline throughout, like sky_trig.h: vectors never cross a call boundary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

inline constexpr double kDegToRad = 0.017453292519943295;

// The fixed part of the haversine for one search centre.
struct ConeCentre {
    double raDeg;
    double decDeg;
    double cosDec;  // cos(decDeg x kDegToRad), computed once per search
};

inline ConeCentre makeConeCentre(double raDeg, double decDeg) {
    return ConeCentre{raDeg, decDeg, skyCos(decDeg * kDegToRad)};
}

// The haversine from its four factors, cos(dec) x cos(centre dec) x sinHalfRa^2 + sinHalfDec^2
// with the products taken from the left, clamped to [0, 1] (a NaN stays NaN).
template <class D>
[[gnu::always_inline]] inline D haversineOfParts(D cosDec, double cosDecCentre, D sinHalfRa, D sinHalfDec) {
    const D h = cosDec * cosDecCentre * sinHalfRa * sinHalfRa + sinHalfDec * sinHalfDec;
    if constexpr (skytrig::kLanes<D> == 1) {
        return h > 1 ? 1 : h < 0 ? 0 : h;
    } else {
        const D one = D{} + 1.0;
        return skytrig::pickLanes(h > 1.0, one, skytrig::pickLanes(h < 0.0, D{}, h));
    }
}

// sin((aDeg - bDeg) x kDegToRad x 0.5): the half-angle sine of a difference of coordinates.
template <class D>
[[gnu::always_inline]] inline D sinHalfDifference(D aDeg, double bDeg) {
    return skySin((aDeg - bDeg) * kDegToRad * 0.5);
}

// sqrt of every lane (correctly rounded, so the same bits as the scalar sqrt).
[[gnu::always_inline]] inline double sqrtLanes(double x) { return std::sqrt(x); }
template <class D>
[[gnu::always_inline]] inline D sqrtLanes(D x) {
    for (int l = 0; l < skytrig::kLanes<D>; ++l) x[l] = __builtin_sqrt(x[l]);
    return x;
}

// The angle whose haversine is h, in arcminutes: 2 asin(sqrt h) as asin(sqrt h) x 120 /
// kDegToRad, multiplied first and then divided.
template <class D>
[[gnu::always_inline]] inline D separationArcmin(D haversine) {
    return skyAsin(sqrtLanes(haversine)) * 120 / kDegToRad;
}

// The haversine of the distance of (raDeg, decDeg) from the centre, clamped to [0, 1], in the
// fixed order of operations that cell centres and stars share, for a double or every lane of a
// vector.
template <class D>
[[gnu::always_inline]] inline D coneHaversine(const ConeCentre& centre, D raDeg, D decDeg) {
    const D sinHalfDec = sinHalfDifference(decDeg, centre.decDeg);
    const D sinHalfRa = sinHalfDifference(raDeg, centre.raDeg);
    return haversineOfParts(skyCos(decDeg * kDegToRad), centre.cosDec, sinHalfRa, sinHalfDec);
}

#pragma GCC diagnostic pop
