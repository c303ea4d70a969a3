// The heap of the working lists on Linux: glibc's allocator, set with mallopt.
//
// No large pages are asked for. On a virtual machine that hands freed memory back to its host,
// a run that follows others which freed much memory gets its large pages from memory the host
// must first give again, and then takes two to three times as long (a cross-match of a million
// targets right after a run that freed 1.4 GB: 0.19 to 0.30 s with them, 0.13 s without).
#include "search/list_heap.h"

#include <cstddef>
#include <cstdlib>  // defines __GLIBC__ where it is glibc's
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void prepareHeapForLargeLists() {
#if defined(__GLIBC__)
    constexpr size_t kLargestHeapBlock = size_t{32} << 20;  // the largest glibc allows
    constexpr size_t kHeapRoom = size_t{256} << 20;         // more than a part's lists take
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);  // blocks up to this size come from the heap
    mallopt(M_TRIM_THRESHOLD, 1 << 30);            // and the heap is not cut back between parts
    // One heap for every thread, so that a list one thread frees serves another's next.
    mallopt(M_ARENA_MAX, 1);
    // The heap grown at once, by a block of the largest size taken and given back with kHeapRoom
    // of padding over it: one call to the system rather than one every 128 KB. Its pages take
    // memory only once written.
    mallopt(M_TOP_PAD, kHeapRoom);
    void* block = malloc(kLargestHeapBlock - 4096);
    asm volatile("" : : "r"(block) : "memory");  // taken for real: a compiler drops an unused pair
    free(block);
    mallopt(M_TOP_PAD, 128 << 10);  // glibc's own, for any growth after
#endif
}
