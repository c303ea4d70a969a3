// Numbering of the 2592 sky cells of 5 x 5 degrees in which the records are stored.
#pragma once

#include <cstdint>

inline constexpr int64_t kCellSizeE8 = 500'000'000;  // 5 deg in 1e-8 deg
inline constexpr int64_t kNinetyDegE8 = 9'000'000'000;
inline constexpr int64_t kFullCircleE8 = 36'000'000'000;
inline constexpr uint32_t kRaBinCount = 72;
inline constexpr uint32_t kBandCount = 36;

inline uint32_t cellBand(uint32_t cell) { return cell / kRaBinCount; }
inline uint32_t cellRaBin(uint32_t cell) { return cell - cellBand(cell) * kRaBinCount; }

// Cell of a stored position, computed exactly on the integers. Dec +90 and RA 360 would give
// band 36 and bin 72, which are no cells; they fold into band 35 and bin 71.
inline uint32_t cellOfPosition(int64_t raE8, int64_t decE8) {
    int64_t band = (decE8 + kNinetyDegE8) / kCellSizeE8;
    int64_t raBin = raE8 / kCellSizeE8;
    if (band > kBandCount - 1) band = kBandCount - 1;
    if (raBin > kRaBinCount - 1) raBin = kRaBinCount - 1;
    return static_cast<uint32_t>(band * kRaBinCount + raBin);
}
