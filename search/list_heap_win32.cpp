// The process heap on Windows keeps freed blocks for reuse of itself: nothing to set.
#include "search/list_heap.h"

void prepareHeapForLargeLists() {}
