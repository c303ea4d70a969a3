// A hint for the large working lists of a cross-match: back them with the system's large pages
// where it offers them. On Linux every 4 KB page a process touches first costs a fault, and
// the lists of a million targets span tens of thousands of them.
#pragma once

#include <cstddef>
#include <vector>

// Asks for large pages behind the bytes at data, before they are first written; a hint that
// changes nothing else, and does nothing where there is no such thing.
void preferLargePages(const void* data, size_t bytes);

// Sets the allocator up for a run that takes and frees lists of tens of MB part after part, each
// of whose fresh pages would cost a fault and a clearing: the blocks given back are kept for
// the next ones asked for rather than returned to the system, every thread takes its blocks
// from one heap, and that heap is grown at once with large pages asked for over all of it.
// Memory then holds what the largest part needed plus what the reuse leaves unfilled (a large
// page is taken whole once any of it is written). Nothing where the allocator has no such
// settings.
void prepareHeapForLargeLists();

// Reserves room for count elements in the list, with the hint; for a list about to be filled.
template <class T>
void reserveWithLargePages(std::vector<T>& list, size_t count) {
    list.reserve(count);
    preferLargePages(list.data(), list.capacity() * sizeof(T));
}
