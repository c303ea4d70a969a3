// sin, cos and asin for the cone search, one double at a time or a vector at a time, with the
// same bits.
//
// The platform libraries differ in the last bit (glibc and the Windows runtimes do not agree),
// and a call per value keeps the star test from running on vectors. These follow the classic
// fdlibm design. sin and cos reduce the argument by the nearest multiple of pi/2, with pi/2
// held in three parts (119 bits, so a value a hair from pi/2 keeps its relative accuracy), then
// minimax polynomials on [-pi/4, pi/4] take the reduced value and its tail; asin is a series
// near 0, a rational fit below 0.5 and goes through a square root above. Arguments beyond the
// three parts' reach, which only a damaged stored position produces, are reduced exactly on
// integers instead; no platform function is called, so every answer has the same bits
// everywhere. Errors stay below one
// unit in the last place (0.79 for sin and cos, 0.89 for asin, measured), as in the platform
// libraries.
//
// Scalars and vectors go through the same templates, so each lane of a vector gets exactly the
// bits of the scalar call. Everything is inlined where it is called, so the code takes the
// instruction set of the function it lands in. Only +, -, *, / and comparisons are used, each
// rounded on its own: the build turns off fused multiply-add contraction, which would change
// the bits.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Everything here is inline, so 32-byte vectors passed by value never cross a call boundary
// compiled for another instruction set; GCC's note about that ABI does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Vectors of doubles and of 64-bit integers, two lanes (SSE2, every x86-64) and four (AVX2).
using Doubles2 = double __attribute__((vector_size(16)));
using Int64s2 = int64_t __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Int64s4 = int64_t __attribute__((vector_size(32)));

namespace skytrig {

// Beyond this reduceByHalfPi loses accuracy; such arguments take reduceFar. No angle
// of a search with sound positions comes near it (the largest is pi).
inline constexpr double kReducibleLimit = 1e5;
// reduceFar's reach. A stored position of any 64-bit value gives at most 9.3e10 deg, so an
// angle below 1.7e9 rad; sin and cos are NaN beyond this, and of NaN and the infinities.
inline constexpr double kFarLimit = 0x1p32;

// The constants in this file (2/pi and the parts of pi/2 here, the S1-S6 and C1-C6 kernel
// coefficients, the arc sine's kAsin* values) are fdlibm's, whose notice goes with them:
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this
//   software is freely granted, provided that this notice
//   is preserved.

// 2/pi, and pi/2 in parts of 33, 33 and 53 bits: n x part 1 and n x part 2 are exact for every
// n below kReducibleLimit / (pi/2).
inline constexpr double kTwoOverPi = 6.36619772367581382433e-01;
inline constexpr double kPio2Part1 = 1.57079632673412561417e+00;
inline constexpr double kPio2Part2 = 6.07710050630396597660e-11;
inline constexpr double kPio2Part2Tail = 2.02226624879595063154e-21;
inline constexpr double kRoundingShift = 0x1.8p52;  // x + this rounds x to an integer, ties to even
// Below pi/4 with room to spare: x x 2/pi rounds to 0, so no reduction is needed.
inline constexpr double kNoReduction = 0.785;

// Bit views that read the same for a double and a vector.
[[gnu::always_inline]] inline int64_t bitsOf(double x) { return __builtin_bit_cast(int64_t, x); }
[[gnu::always_inline]] inline Int64s2 bitsOf(Doubles2 x) { return reinterpret_cast<Int64s2>(x); }
[[gnu::always_inline]] inline Int64s4 bitsOf(Doubles4 x) { return reinterpret_cast<Int64s4>(x); }
[[gnu::always_inline]] inline double doublesOf(int64_t b) { return __builtin_bit_cast(double, b); }
[[gnu::always_inline]] inline Doubles2 doublesOf(Int64s2 b) { return reinterpret_cast<Doubles2>(b); }
[[gnu::always_inline]] inline Doubles4 doublesOf(Int64s4 b) { return reinterpret_cast<Doubles4>(b); }

template <class D>
using IntsOf = decltype(bitsOf(D{}));

// a where the mask's lanes are all ones, b where they are zero.
template <class D>
[[gnu::always_inline]] inline D pickLanes(IntsOf<D> mask, D a, D b) {
    return doublesOf((bitsOf(a) & mask) | (bitsOf(b) & ~mask));
}

template <class D>
inline constexpr int kLanes = sizeof(D) / sizeof(double);

// A value reduced by n x pi/2: head + tail with |head| <= about pi/4, and n's lowest two bits.
template <class D>
struct Reduced {
    D head;
    D tail;
    IntsOf<D> quadrant;
};

// x - n pi/2 for the nearest integer n, as an unevaluated sum of two doubles.
template <class D>
[[gnu::always_inline]] inline Reduced<D> reduceByHalfPi(D x) {
    const D shifted = x * kTwoOverPi + kRoundingShift;
    const D n = shifted - kRoundingShift;
    // The first part's product and the subtraction are exact; the next two parts are taken
    // off with their rounding error carried into the tail.
    const D r1 = x - n * kPio2Part1;
    const D w1 = n * kPio2Part2;
    const D r2 = r1 - w1;
    const D w2 = n * kPio2Part2Tail - ((r1 - r2) - w1);
    const D head = r2 - w2;
    const D tail = (r2 - head) - w2;
    return Reduced<D>{head, tail, bitsOf(shifted) & 3};  // n sits in the low bits of shifted
}

// pi/2 in units of 2^-190, floor(pi/2 x 2^190), as three 64-bit words, the lowest first.
inline constexpr uint64_t kPio2Fixed[3] = {0x948127044533e63aull, 0x62633145c06e0e68ull, 0x6487ed5110b4611aull};
inline constexpr int kPio2FixedPoint = 190;

// 2^k for -1022 <= k <= 1023, built from its bits.
[[gnu::always_inline]] inline double powerOfTwo(int k) { return doublesOf(int64_t{1023 + k} << 52); }

// x - n pi/2 for kReducibleLimit < |x| <= kFarLimit, the same reduction as reduceByHalfPi but
// exact: |x| and n x pi/2 become integers in units of 2^-190 (modulo 2^192, which the
// difference, below pi/2 x 2^190, never reaches), so the difference is off only by n times
// the last unit of pi/2, below 2^-158, whatever the cancellation. Its leading 106 bits make
// head + tail. Integer operations, exact conversions and one rounded sum: the same bits on
// every machine.
inline Reduced<double> reduceFar(double x) {
    const double ax = std::fabs(x);
    const double shifted = ax * kTwoOverPi + kRoundingShift;
    const uint64_t n = static_cast<uint64_t>(shifted - kRoundingShift);  // below 2^32
    // ax = m x 2^e with m a 53-bit integer; in units of 2^-190 it is m shifted left by e + 190.
    const int64_t bits = bitsOf(ax);
    const uint64_t m = (static_cast<uint64_t>(bits) & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = static_cast<int>(bits >> 52) - 1075 + kPio2FixedPoint;  // 154 to 170 here
    uint64_t words[3] = {0, 0, 0};  // ax, then the difference, lowest word first
    const unsigned __int128 placed = static_cast<unsigned __int128>(m) << (shift % 64);
    words[shift / 64] = static_cast<uint64_t>(placed);
    if (shift / 64 + 1 < 3) words[shift / 64 + 1] = static_cast<uint64_t>(placed >> 64);
    // Minus n x pi/2, word by word with carries and borrows.
    unsigned __int128 carry = 0;
    uint64_t borrow = 0;
    for (int w = 0; w < 3; ++w) {
        const unsigned __int128 product = static_cast<unsigned __int128>(n) * kPio2Fixed[w] + carry;
        const uint64_t take = static_cast<uint64_t>(product);
        carry = product >> 64;
        const unsigned __int128 difference =
            static_cast<unsigned __int128>(words[w]) - take - borrow;
        words[w] = static_cast<uint64_t>(difference);
        borrow = static_cast<uint64_t>(difference >> 64) & 1;
    }
    // The magnitude and the sign of the difference.
    const bool negative = words[2] >> 63;
    if (negative) {
        uint64_t add = 1;
        for (int w = 0; w < 3; ++w) {
            words[w] = ~words[w] + add;
            add = add && words[w] == 0;
        }
    }
    // Its leading 128 bits, the top bit first, and the place of that bit.
    int top = 2;
    while (top > 0 && words[top] == 0) --top;
    const int lead = std::countl_zero(words[top]);  // 64 when the difference is 0
    const int leadBit = top * 64 + 63 - lead;
    unsigned __int128 window = (static_cast<unsigned __int128>(words[top]) << 64) |
                               (top > 0 ? words[top - 1] : 0);
    uint64_t below = top > 1 ? words[top - 2] : 0;
    if (lead > 0 && lead < 64) window = (window << lead) | (below >> (64 - lead));
    double head = 0, tail = 0;
    if (lead < 64) {
        const int exponent = leadBit - kPio2FixedPoint;  // of the leading bit
        head = static_cast<double>(static_cast<uint64_t>(window >> 75)) * powerOfTwo(exponent - 52);
        tail = static_cast<double>(static_cast<uint64_t>(window >> 22) & ((uint64_t{1} << 53) - 1)) *
               powerOfTwo(exponent - 105);
    }
    const double sum = head + tail;
    tail = tail - (sum - head);
    head = sum;
    const int64_t quadrant = static_cast<int64_t>(n & 3);
    const bool flip = negative != (x < 0);  // the reduced value of x: sign of ax's times x's
    const int64_t signedQuadrant = x < 0 ? (4 - quadrant) & 3 : quadrant;
    return Reduced<double>{flip ? -head : head, flip ? -tail : tail, signedQuadrant};
}

// sin(x + y) for |x| <= pi/4, y a tail below x's last bit.
template <class D>
[[gnu::always_inline]] inline D sinKernel(D x, D y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const D z = x * x;
    const D w = z * z;
    const D r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const D v = z * x;
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4, y a tail below x's last bit.
template <class D>
[[gnu::always_inline]] inline D cosKernel(D x, D y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const D z = x * x;
    const D w = z * z;
    const D r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const D hz = 0.5 * z;
    const D one = D{} + 1.0;
    const D head = one - hz;
    return head + (((one - head) - hz) + (z * r - x * y));
}

// sin x from x's reduced value r, by the quadrant: sin r, cos r, -sin r, -cos r for quadrants
// 0 to 3. cos x is the same table one quadrant on.
[[gnu::always_inline]] inline double fromQuadrant(const Reduced<double>& r, int64_t quadrant) {
    const double kernel = (quadrant & 1) ? cosKernel(r.head, r.tail) : sinKernel(r.head, r.tail);
    return (quadrant & 2) ? -kernel : kernel;
}

// The same for every lane. Neighbouring stars nearly always share a quadrant, so only the
// kernel they need is evaluated; a vector with lanes of both kinds gets both and picks.
template <class D>
[[gnu::always_inline]] inline D fromQuadrant(const Reduced<D>& r, IntsOf<D> quadrant) {
    int64_t anyOdd = 0, allOdd = 1;
    for (int l = 0; l < kLanes<D>; ++l) {
        anyOdd |= quadrant[l];
        allOdd &= quadrant[l];
    }
    D kernel;
    if (!(anyOdd & 1)) {
        kernel = sinKernel(r.head, r.tail);
    } else if (allOdd & 1) {
        kernel = cosKernel(r.head, r.tail);
    } else {
        const IntsOf<D> usesCos = -(quadrant & 1);  // all ones where the cosine answers
        kernel = pickLanes(usesCos, cosKernel(r.head, r.tail), sinKernel(r.head, r.tail));
    }
    return doublesOf(bitsOf(kernel) ^ ((quadrant & 2) << 62));  // quadrants 2 and 3 negate
}

// The arc sine's constants (fdlibm's): pi/2 and pi/4 as head and tail, the rational fit.
inline constexpr double kAsinPio2High = 1.57079632679489655800e+00, kAsinPio2Low = 6.12323399573676603587e-17,
                        kAsinPio4High = 7.85398163397448278999e-01;
inline constexpr double kAsinP0 = 1.66666666666666657415e-01, kAsinP1 = -3.25565818622400915405e-01,
                        kAsinP2 = 2.01212532134862925881e-01, kAsinP3 = -4.00555345006794114027e-02,
                        kAsinP4 = 7.91534994289814532176e-04, kAsinP5 = 3.47933107596021167570e-05;
inline constexpr double kAsinQ1 = -2.40339491173441421878e+00, kAsinQ2 = 2.02094576023350569471e+00,
                        kAsinQ3 = -6.88283971605453293030e-01, kAsinQ4 = 7.70381505559019352791e-02;
inline constexpr double kAsinSmallLimit = 0x1.fffffffffffffp-2;  // the largest double below 0.5
inline constexpr double kAsinNearZeroLimit = 0.0625;

// Whether every lane lies within [-limit, limit] (NaN does not).
template <class D>
[[gnu::always_inline]] inline bool allWithin(D x, double limit) {
    const IntsOf<D> within = (x <= limit) & (x >= -limit);
    int64_t all = -1;
    for (int l = 0; l < kLanes<D>; ++l) all &= within[l];
    return all != 0;
}
[[gnu::always_inline]] inline bool allWithin(double x, double limit) { return std::fabs(x) <= limit; }

// sin x, or cos x when `cosine`, of every lane. Below kNoReduction the reduction would give
// head x, tail 0 and quadrant 0, so the kernel takes x as it is, with the same bits.
template <bool cosine, class D>
[[gnu::always_inline]] inline D sinOrCos(D x) {
    if (allWithin(x, kNoReduction)) return cosine ? cosKernel(x, D{}) : sinKernel(x, D{});
    if constexpr (kLanes<D> == 1) {
        if (!allWithin(x, kReducibleLimit)) {
            if (!allWithin(x, kFarLimit)) return std::numeric_limits<double>::quiet_NaN();
            const Reduced<double> r = reduceFar(x);
            return fromQuadrant(r, cosine ? (r.quadrant + 1) & 3 : r.quadrant);
        }
    } else {
        if (!allWithin(x, kReducibleLimit)) {  // lane by lane, as the scalar call does
            for (int l = 0; l < kLanes<D>; ++l) x[l] = sinOrCos<cosine>(x[l]);
            return x;
        }
    }
    const Reduced<D> r = reduceByHalfPi(x);
    return fromQuadrant(r, cosine ? (r.quadrant + 1) & 3 : r.quadrant);
}

// asin x for |x| <= 1/16, where a search takes it (the sine of half a 5 deg radius is 0.044):
// the Maclaurin series x + x t (1/6 + 3/40 t + ...), t = x^2, to the t^6 term; the next is below
// 2e-19 of x. No division, so it runs at the speed of the sines.
template <class D>
[[gnu::always_inline]] inline D asinNearZero(D x) {
    constexpr double T1 = 0x1.5555555555555p-3 /* 1/6 */, T2 = 0x1.3333333333333p-4 /* 3/40 */,
                     T3 = 0x1.6db6db6db6db7p-5 /* 5/112 */, T4 = 0x1.f1c71c71c71c7p-6 /* 35/1152 */,
                     T5 = 0x1.6e8ba2e8ba2e9p-6 /* 63/2816 */, T6 = 0x1.1c4ec4ec4ec4fp-6 /* 231/13312 */;
    const D t = x * x;
    return x + x * (t * (T1 + t * (T2 + t * (T3 + t * (T4 + t * (T5 + t * T6))))));
}

// The rational minimax fit R(t) = p(t) / q(t) behind both asin formulas below.
[[gnu::always_inline]] inline double asinRational(double t) {
    const double p = t * (kAsinP0 + t * (kAsinP1 + t * (kAsinP2 + t * (kAsinP3 + t * (kAsinP4 + t * kAsinP5)))));
    const double q = 1 + t * (kAsinQ1 + t * (kAsinQ2 + t * (kAsinQ3 + t * kAsinQ4)));
    return p / q;
}

// asin x for |x| < 0.5: x + x R(x^2).
[[gnu::always_inline]] inline double asinBelowHalf(double x) {
    return x + x * asinRational(x * x);
}

// asin x for 0.5 <= |x| <= 1, through sqrt((1 - |x|) / 2) and the same rational fit; NaN
// beyond 1.
[[gnu::always_inline]] inline double asinFromHalf(double x) {
    const double ax = std::fabs(x);
    if (ax == 1) return x * kAsinPio2High + x * kAsinPio2Low;
    if (!(ax < 1)) return std::numeric_limits<double>::quiet_NaN();
    const double t = (1 - ax) * 0.5;
    const double rational = asinRational(t);
    const double s = std::sqrt(t);
    double a;
    if (ax >= 0.975) {
        a = kAsinPio2High - (2 * (s + s * rational) - kAsinPio2Low);
    } else {
        // s split into a head with its low 32 bits cleared and the rest c, so 2 x head is
        // exact beside pi/4.
        const double head = doublesOf(bitsOf(s) & ~int64_t{0xffffffff});
        const double c = (t - head * head) / (s + head);
        const double r = 2 * s * rational - (kAsinPio2Low - 2 * c);
        a = kAsinPio4High - (r - (kAsinPio4High - 2 * head));
    }
    return x < 0 ? -a : a;
}

// asin x, the arc sine in radians.
template <class D>
[[gnu::always_inline]] inline D arcSine(D x) {
    if (allWithin(x, kAsinNearZeroLimit)) return asinNearZero(x);
    if constexpr (kLanes<D> == 1) {
        return allWithin(x, kAsinSmallLimit) ? asinBelowHalf(x) : asinFromHalf(x);
    } else {
        for (int l = 0; l < kLanes<D>; ++l) x[l] = arcSine(x[l]);
        return x;
    }
}

}  // namespace skytrig

// sin of x radians, for a double or for every lane of a vector.
template <class D>
[[gnu::always_inline]] inline D skySin(D x) {
    return skytrig::sinOrCos<false>(x);
}

// cos of x radians, for a double or for every lane of a vector.
template <class D>
[[gnu::always_inline]] inline D skyCos(D x) {
    return skytrig::sinOrCos<true>(x);
}

// asin x in radians, for a double or for every lane of a vector.
template <class D>
[[gnu::always_inline]] inline D skyAsin(D x) {
    return skytrig::arcSine(x);
}

#pragma GCC diagnostic pop
