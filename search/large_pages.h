// A hint for the large working lists of a cross-match: back them with the system's large pages
// where it offers them. On Linux every 4 KB page a process touches first costs a fault, and
// the lists of a million targets span tens of thousands of them.
#pragma once

#include <cstddef>
#include <vector>

// Asks for large pages behind the bytes at data, before they are first written; a hint that
// changes nothing else, and does nothing where there is no such thing.
void preferLargePages(const void* data, size_t bytes);

// Asks the allocator to keep the large blocks it is given back, for the next ones asked for,
// rather than return them to the system: for a run that frees and takes lists of tens of MB
// part after part, each of whose fresh pages would cost a fault and a clearing. Memory then
// holds what the largest part needed plus what the reuse leaves unfilled. Nothing where the
// allocator has no such setting.
void keepFreedBlocksForReuse();

// Reserves room for count elements in the list, with the hint; for a list about to be filled.
template <class T>
void reserveWithLargePages(std::vector<T>& list, size_t count) {
    list.reserve(count);
    preferLargePages(list.data(), list.capacity() * sizeof(T));
}
