// Large pages on Windows need a privilege a user rarely holds: no hint is given. The process
// heap keeps freed blocks for reuse of itself.
#include "search/large_pages.h"

void preferLargePages(const void*, size_t) {}

void prepareHeapForLargeLists() {}
