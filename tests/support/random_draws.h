// The tests' one random generator: seeded splitmix64, the sample sky's own, which draws the
// same numbers on every platform and library; and the draws the tests make of it.
#pragma once

#include <cstdint>
#include <limits>

#include "tools/splitmix64.h"

struct RandomDraws {
    uint64_t state;  // the seed, then the generator's state

    uint64_t next() { return nextSplitMix64(state); }
    // Uniform in [0, 1), from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * unit(); }
    // A whole number in [low, high], both included (high - low far below 2^64, so the bias of
    // the remainder is nil for a test).
    int64_t integerBetween(int64_t low, int64_t high) {
        const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
        return static_cast<int64_t>(static_cast<uint64_t>(low) + next() % span);
    }

    // As a uniform random bit generator, for std::shuffle.
    using result_type = uint64_t;
    static constexpr uint64_t min() { return 0; }
    static constexpr uint64_t max() { return std::numeric_limits<uint64_t>::max(); }
    uint64_t operator()() { return next(); }
};
