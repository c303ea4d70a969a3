// The first, integer-only test of the cone search: which records lie inside the windows, one
// at a time or four at a time on AVX2.
#include "search/star_windows.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Whether one record lies inside both windows.
inline bool insideWindows(const StarRecord* record, const StarWindows& windows) {
    // Past the window's south end; a huge number south of it (the difference is taken modulo
    // 2^64, so no stored value can overflow it).
    const uint64_t fromSouthE8 =
        static_cast<uint64_t>(readI64LE(&record->decE8)) - static_cast<uint64_t>(windows.decLoE8);
    return (fromSouthE8 <= windows.decSpanE8) & (raPastStart(windows.arc, readI64LE(&record->raE8)) <= windows.arc.spanE8);
}

// One record at a time, without a branch: every record's number is written, and the count
// moves on past those inside.
size_t insideWindowsOnOne(const StarRecord* records, uint32_t first, uint32_t end, const StarWindows& windows,
                          uint32_t* inside) {
    size_t count = 0;
    for (uint32_t n = first; n < end; ++n) {
        inside[count] = n;
        count += insideWindows(records + n, windows);
    }
    return count;
}

#if defined(__x86_64__)
// For each set of lanes inside, as a 4-bit mask, the lanes in order.
alignas(16) constexpr uint32_t kLanesOfMask[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {1, 2, 0, 0}, {0, 1, 2, 0},
    {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0}, {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};

// One 64-bit field of four consecutive records, in lanes 0 to 3 (the records are little-endian,
// as the processor is).
[[gnu::target("avx2")]] inline __m256i fieldOfFour(const StarRecord* r, size_t offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(r) + offset;
    const __m128i low = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                                         readI64LE(bytes + sizeof(StarRecord)), 1);
    const __m128i high = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 2 * sizeof(StarRecord))),
                                          readI64LE(bytes + 3 * sizeof(StarRecord)), 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Four records at a time on AVX2, the same tests on 64-bit lanes; the numbers of those inside
// are packed by a table and written four at a time.
[[gnu::target("avx2")]] size_t insideWindowsOnFour(const StarRecord* records, uint32_t first, uint32_t end,
                                                    const StarWindows& windows, uint32_t* inside) {
    const __m256i decLo = _mm256_set1_epi64x(windows.decLoE8);
    // a > b as unsigned numbers is (a ^ sign) > (b ^ sign) as signed ones
    const __m256i signBit = _mm256_set1_epi64x(INT64_MIN);
    const __m256i decSpanSigned = _mm256_set1_epi64x(static_cast<int64_t>(windows.decSpanE8 ^ (uint64_t{1} << 63)));
    const __m256i raLo = _mm256_set1_epi64x(windows.arc.loE8);
    const __m256i raSpan = _mm256_set1_epi64x(windows.arc.spanE8);
    const __m256i fullCircle = _mm256_set1_epi64x(kFullCircleE8);
    const __m256i zero = _mm256_setzero_si256();
    size_t count = 0;
    uint32_t n = first;
    for (; n + 4 <= end; n += 4) {
        const __m256i ra = fieldOfFour(records + n, offsetof(StarRecord, raE8));
        const __m256i dec = fieldOfFour(records + n, offsetof(StarRecord, decE8));
        const __m256i fromSouth = _mm256_sub_epi64(dec, decLo);
        const __m256i southOrNorth = _mm256_cmpgt_epi64(_mm256_xor_si256(fromSouth, signBit), decSpanSigned);
        __m256i past = _mm256_sub_epi64(ra, raLo);
        past = _mm256_add_epi64(past, _mm256_and_si256(_mm256_cmpgt_epi64(zero, past), fullCircle));
        const __m256i beyondArc = _mm256_cmpgt_epi64(past, raSpan);
        const int outside = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_or_si256(southOrNorth, beyondArc)));
        const int insideMask = ~outside & 15;
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanesOfMask[insideMask]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inside + count),
                         _mm_add_epi32(lanes, _mm_set1_epi32(static_cast<int>(n))));
        count += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(insideMask)));
    }
    return count + insideWindowsOnOne(records, n, end, windows, inside + count);
}
#endif

}  // namespace

size_t recordsInsideWindows(const StarRecord* records, uint32_t first, uint32_t end, const StarWindows& windows,
                            uint32_t* inside, VectorWidth width) {
#if defined(__x86_64__)
    if (width == VectorWidth::Four) return insideWindowsOnFour(records, first, end, windows, inside);
#endif
    return insideWindowsOnOne(records, first, end, windows, inside);
}
