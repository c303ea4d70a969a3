// splitmix64: a small seeded generator that draws the same numbers on every platform and
// library, for the sample sky and for the tests' random cases.
#pragma once

#include <cstdint>

inline uint64_t nextSplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
