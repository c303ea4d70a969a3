// Large pages on Windows need a privilege a user rarely holds: no hint is given.
#include "search/large_pages.h"

void preferLargePages(const void*, size_t) {}
