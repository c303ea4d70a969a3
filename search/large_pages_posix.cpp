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

void keepFreedBlocksForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc allows: smaller blocks come from the heap
    mallopt(M_TRIM_THRESHOLD, 1 << 30);   // and the heap is not cut back between parts
#endif
}
