// The generated catalogue blob, mapped read-only for tests that need the whole sky.
#pragma once

#include "catalog/catalog.h"

// The bytes of the blob the build embeds, mapped once for the test process; fails the calling
// test when the file is missing.
BlobBytes sampleBlob();

// The same blob validated as the program validates it.
const Catalog& sampleCatalog();
