// Byte layout of the Tycho-2 Supplement 1 blob, the brightest stars beside the main catalogue.
//
// The blob is little-endian throughout, with no header, version or checksum:
//
//   offset    length     field
//   0         10,372     SupplementIndex: 2593 x uint32, index[c] = first record of cell c,
//                        index[2592] = record count = 17,588
//   10,372    844,224    17,588 StarRecords of 48 bytes (catalog/star_record.h), record 0 first
//   854,596   70,352     17,588 float32 Hp, one per record in record order
//   924,948              end
//
// The records have the main blob's layout and conventions, with these differences:
//   - raE8, decE8 are the position at J2000.0 (ICRS): Supplement 1 gives it at J1991.25, and a
//     star with a proper motion is carried to J2000.0 by it (search/proper_motion.h); a star
//     without one keeps its J1991.25 position;
//   - a star whose VTmag column holds the Hipparcos magnitude Hp (mflag H) has bt and vt
//     absent and its Hp in the Hp array; every other star has Hp absent (NaN, 0x7FC00000);
//   - hip carries the Hipparcos number without its CCDM component letter.
// Cells and their numbering are the main catalogue's (catalog/sky_cell.h). Inside a cell the
// records run by magnitude key, vt, else bt, else Hp (brightest first, compared as binary32),
// then by the 12 tyc bytes.
//
// TYC 2-1127-2 = HIP 1397 B (mflag H), given at 4.36837051 +0.31948829 (J1991.25) with
// pm -32.1, -9.1, as stored:
//   417c091a 00000000   raE8   436,829,249      (4.36829249 deg at J2000.0)
//   7977e701 00000000   decE8  31,946,617       (0.31946617 deg)
//   0000c07f            bt     absent
//   0000c07f            vt     absent (the VTmag column held Hp)
//   666600c2            pmRa   -32.1
//   9a9911c1            pmDec  -9.1
//   30303032 20303131 32372032   tyc  "0002 01127 2"
//   75050000            hip    1397 (the CCDM letter B is not kept)
//   c9762441            its Hp in the Hp array: 10.279
//
// The Hp array starts at a multiple of 4, so it is read like the index, with memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalog/star_record.h"

inline constexpr uint32_t kSupplementRecordCount = 17'588;
inline constexpr size_t kSupplementHpBytes = 4;  // one float32 per record
inline constexpr size_t kSupplementRecordsOffset = kIndexBytes;

// Where the Hp array of a supplement blob of `recordCount` records starts, and the blob's size.
inline constexpr size_t supplementHpOffset(uint32_t recordCount) {
    return kSupplementRecordsOffset + kRecordBytes * recordCount;
}
inline constexpr size_t supplementBlobBytes(uint32_t recordCount) {
    return supplementHpOffset(recordCount) + kSupplementHpBytes * recordCount;
}

inline constexpr size_t kSupplementHpOffset = supplementHpOffset(kSupplementRecordCount);
inline constexpr size_t kSupplementBlobBytes = supplementBlobBytes(kSupplementRecordCount);
static_assert(kSupplementHpOffset == 854'596 && kSupplementBlobBytes == 924'948);
static_assert(kSupplementHpOffset % 4 == 0);

inline float readF32LE(const void* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Hp of record n, from the start of the Hp array.
inline float supplementHp(const unsigned char* hpArray, uint32_t n) {
    return readF32LE(hpArray + kSupplementHpBytes * n);
}

// Magnitude key of the order inside a cell: vt, else bt, else Hp.
inline float supplementMagnitudeKey(const StarRecord& r, float hp) {
    const float key = magnitudeKey(r);
    return key != key ? hp : key;
}

// The order of the supplement's records inside a cell: magnitude key ascending (brightest
// first, compared as binary32), then the 12 tyc bytes.
inline bool supplementInCellOrderLess(const StarRecord& a, float hpA, const StarRecord& b, float hpB) {
    const float keyA = supplementMagnitudeKey(a, hpA), keyB = supplementMagnitudeKey(b, hpB);
    if (keyA != keyB) return keyA < keyB;
    return std::memcmp(a.tyc, b.tyc, sizeof a.tyc) < 0;
}
