// Read-only mapping of the generated catalogue blob for tests.
#include "tests/support/sample_catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "catalog/file_mapping.h"

BlobBytes sampleBlob() {
    // Mapped once and kept for the life of the test process, like the embedded blob.
    static const BlobBytes blob = mapFileReadOnly(MALVORAN_TEST_BLOB).value_or(BlobBytes{nullptr, 0});
    EXPECT_NE(blob.data, nullptr) << "cannot map " << MALVORAN_TEST_BLOB;
    return blob;
}

const Catalog& sampleCatalog() {
    static const Catalog catalog = [] {
        BlobBytes blob = sampleBlob();
        std::optional<Catalog> valid = validateCatalogBlob(blob.data, blob.size);
        if (!valid) {
            std::fprintf(stderr, "the blob %s does not validate\n", MALVORAN_TEST_BLOB);
            std::abort();
        }
        return *valid;
    }();
    return catalog;
}
