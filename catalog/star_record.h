// Byte layout of the embedded star catalogue and the little-endian readers for it.
//
// The blob is little-endian throughout, with no header, version or checksum:
//
//   offset       length        field
//   0            10,372        CatalogIndex: 2593 x uint32, index[c] = first record of cell c,
//                              index[2592] = record count
//   10,372       121,915,824   2,539,913 StarRecords of 48 bytes, record 0 first
//
// One StarRecord (48 bytes, no padding):
//
//   offset  type      field   unit / meaning
//   0       int64     raE8    right ascension, 1e-8 deg, 0 <= raE8 < 36,000,000,000
//   8       int64     decE8   declination, 1e-8 deg, -9e9 <= decE8 <= 9e9
//   16      float32   bt      Tycho BT magnitude, NaN (0x7FC00000) when absent
//   20      float32   vt      Tycho VT magnitude, NaN when absent
//   24      float32   pmRa    proper motion in RA x cos(Dec), mas/yr, NaN when absent
//   28      float32   pmDec   proper motion in Dec, mas/yr, NaN when absent (with pmRa)
//   32      char[12]  tyc     "%04u %05u %u" of TYC1, TYC2, TYC3; no terminator
//   44      int32     hip     Hipparcos number, 0 when none
//
// Record 0 as stored (TYC 9502-209-1 = HIP 1007, cell 0):
//   686eb912 00000000   raE8   314,142,312      (3.14142312 deg)
//   caf450f1 fdffffff   decE8  -8,836,287,286   (-88.36287286 deg)
//   560ee940            bt     7.283
//   e5d0e640            vt     7.213
//   cdcc6441            pmRa   14.3
//   00000040            pmDec  2.0
//   39353032 20303032 30392031   tyc  "9502 00209 1"
//   ef030000            hip    1007
//
// Records start at byte 10,372, a multiple of 4 but not of 8, so the 64-bit fields are only
// 4-byte aligned: the struct is packed to 4 and fields are read from raw bytes with memcpy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the catalogue blob is read in place and is little-endian");

inline constexpr uint32_t kRecordCount = 2'539'913;
inline constexpr uint32_t kCellCount = 2592;          // 36 bands x 72 RA bins of 5 deg
inline constexpr uint32_t kIndexEntryCount = kCellCount + 1;
inline constexpr size_t kIndexBytes = size_t{kIndexEntryCount} * 4;   // 10,372
inline constexpr size_t kRecordBytes = 48;
inline constexpr size_t kBlobBytes = kIndexBytes + kRecordBytes * kRecordCount;  // 121,926,196
inline constexpr double kE8ToDeg = 1e-8;              // degrees = integer x 1e-8, never / 1e8
inline constexpr uint32_t kAbsentBits = 0x7FC00000u;  // the quiet NaN marking an absent value

// The largest Hipparcos number: the Hipparcos catalogue numbers its 118,218 entries from 1 to
// 120,404. hip is 0 or one of these; anything else names no star.
inline constexpr uint32_t kMaxHip = 120'404;

// The magnitudes a star of any catalogue can have, with room to spare: -2 is brighter than
// Sirius (V -1.46), the brightest star of the night sky; 30 is fainter than the deepest
// exposures reach. Tycho-2 itself spans VT 1.905 to BT 16.581. The chart's disc sizes and labels are
// sized between whole magnitudes of this range.
inline constexpr double kBrightestMagnitude = -2.0;
inline constexpr double kFaintestMagnitude = 30.0;

#pragma pack(push, 4)
struct StarRecord {
    int64_t raE8;
    int64_t decE8;
    float bt;
    float vt;
    float pmRa;
    float pmDec;
    char tyc[12];
    int32_t hip;
};
#pragma pack(pop)

static_assert(sizeof(StarRecord) == kRecordBytes);
static_assert(alignof(StarRecord) == 4);
static_assert(offsetof(StarRecord, raE8) == 0 && offsetof(StarRecord, decE8) == 8);
static_assert(offsetof(StarRecord, bt) == 16 && offsetof(StarRecord, vt) == 20);
static_assert(offsetof(StarRecord, pmRa) == 24 && offsetof(StarRecord, pmDec) == 28);
static_assert(offsetof(StarRecord, tyc) == 32 && offsetof(StarRecord, hip) == 44);

inline uint32_t readU32LE(const void* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline int64_t readI64LE(const void* at) {
    int64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// A whole record copied out of the blob; the copy is what callers read fields from.
inline StarRecord readRecord(const StarRecord* at) {
    StarRecord r;
    std::memcpy(&r, at, sizeof r);
    return r;
}

inline float absentValue() { return std::bit_cast<float>(kAbsentBits); }

// Writes the 12 tyc bytes, "%04u %05u %u" of TYC1, TYC2 and TYC3, with no terminator. Callers
// keep TYC1 below 10,000, TYC2 below 100,000 and TYC3 below 10, so each part fills its width.
inline void writeTycField(char* tyc, uint32_t tyc1, uint32_t tyc2, uint32_t tyc3) {
    auto putDigits = [](char* at, int width, uint32_t value) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    putDigits(tyc, 4, tyc1);
    tyc[4] = ' ';
    putDigits(tyc + 5, 5, tyc2);
    tyc[10] = ' ';
    putDigits(tyc + 11, 1, tyc3);
}

// Magnitude key of the order inside a cell: vt, or bt when vt is absent.
inline float magnitudeKey(const StarRecord& r) { return r.vt != r.vt ? r.bt : r.vt; }

// The order of the records inside a cell: magnitude key ascending (brightest first, compared as
// binary32), then the 12 tyc bytes. A NaN key comes before or after nothing.
inline bool inCellOrderLess(const StarRecord& a, const StarRecord& b) {
    const float keyA = magnitudeKey(a), keyB = magnitudeKey(b);
    if (keyA != keyB) return keyA < keyB;
    return std::memcmp(a.tyc, b.tyc, sizeof a.tyc) < 0;
}
