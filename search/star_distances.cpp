// Haversines and separations of many stars from one centre, on the widest vectors the
// processor has, with the bits of the scalar calls.
#include "search/star_distances.h"

#include <cstring>

// Vectors are passed only between inlined functions (see sky_trig.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The whole vectors on D, the few stars left over one at a time: the same bits either way.
template <class D>
[[gnu::always_inline]] inline void distancesOn(const ConeCentre& centre, const double* raDeg, const double* decDeg,
                                               size_t count, double* haversines, double* separations) {
    constexpr size_t lanes = skytrig::kLanes<D>;
    size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        D ra, dec;
        std::memcpy(&ra, raDeg + i, sizeof ra);
        std::memcpy(&dec, decDeg + i, sizeof dec);
        const D h = coneHaversine(centre, ra, dec);
        const D separation = separationArcmin(h);
        std::memcpy(haversines + i, &h, sizeof h);
        std::memcpy(separations + i, &separation, sizeof separation);
    }
    for (; i < count; ++i) {
        haversines[i] = coneHaversine(centre, raDeg[i], decDeg[i]);
        separations[i] = separationArcmin(haversines[i]);
    }
}

void distancesOnTwo(const ConeCentre& centre, const double* raDeg, const double* decDeg, size_t count,
                    double* haversines, double* separations) {
    distancesOn<Doubles2>(centre, raDeg, decDeg, count, haversines, separations);
}

#if defined(__x86_64__)
// Compiled for AVX2 (and nothing more: no fused multiply-add), run only where the processor
// has it.
[[gnu::target("avx2")]] void distancesOnFour(const ConeCentre& centre, const double* raDeg, const double* decDeg,
                                              size_t count, double* haversines, double* separations) {
    distancesOn<Doubles4>(centre, raDeg, decDeg, count, haversines, separations);
}
#endif

}  // namespace

void starDistances(const ConeCentre& centre, const double* raDeg, const double* decDeg, size_t count,
                   double* haversines, double* separations, VectorWidth width) {
#if defined(__x86_64__)
    if (width == VectorWidth::Four) return distancesOnFour(centre, raDeg, decDeg, count, haversines, separations);
#endif
    distancesOnTwo(centre, raDeg, decDeg, count, haversines, separations);
}
