// The catalogue as the programs get it: embedded in the executable and found by loadCatalog.
#include <gtest/gtest.h>

#include <cstring>

#include "catalog/catalog.h"
#include "tests/support/sample_catalog.h"

TEST(EmbeddedCatalog, LoadsInPlace) {
    std::optional<BlobBytes> blob = embeddedCatalogBlob();
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(blob->size, kBlobBytes);
    EXPECT_EQ(embeddedCatalogBlob()->data, blob->data) << "one address for the life of the process";

    const std::optional<Catalog> catalog = loadCatalog();
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(catalog->index), blob->data);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(catalog->records), blob->data + kIndexBytes);

    // The same bytes as the file the build generated.
    BlobBytes file = sampleBlob();
    ASSERT_EQ(file.size, blob->size);
    EXPECT_EQ(std::memcmp(file.data, blob->data, file.size), 0);
    EXPECT_EQ(std::string(catalog->records[0].tyc, 12), "9502 00209 1");
}
