// Large pages on Linux: transparent huge pages asked for with madvise.
#include "search/large_pages.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdint>

void preferLargePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole pages are advised: from the first page boundary inside the range.
    constexpr size_t kSmallest = size_t{2} << 20;  // below one large page there is nothing to gain
    if (data == nullptr || bytes < kSmallest) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void prepareHeapForLargeLists() {
#if defined(__GLIBC__)
    constexpr size_t kLargestHeapBlock = size_t{32} << 20;  // the largest glibc allows
    constexpr size_t kHeapRoom = size_t{256} << 20;         // more than a part's lists take
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);  // blocks up to this size come from the heap
    mallopt(M_TRIM_THRESHOLD, 1 << 30);            // and the heap is not cut back between parts
    // One heap for every thread, so that the helper threads' lists come from it too.
    mallopt(M_ARENA_MAX, 1);
    // The heap grown at once: a block of the largest size taken and given back, with kHeapRoom
    // of padding over it, and large pages asked for over all that. A list carved from it then
    // takes its large pages wherever it starts, where a list of a few MB advised alone gets
    // them only between the first and last 2 MB boundaries inside it.
    mallopt(M_TOP_PAD, kHeapRoom);
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* block = malloc(kLargestHeapBlock - 4096);
    asm volatile("" : : "r"(block) : "memory");  // taken for real: a compiler drops an unused pair
    free(block);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 << 10);  // glibc's own, for any growth after
    if (before != static_cast<uintptr_t>(-1) && after > before)
        preferLargePages(reinterpret_cast<void*>(before), after - before);
#endif
}
