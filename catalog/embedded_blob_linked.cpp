// The catalogue blob on platforms without resources: bytes linked into the executable.
#include "catalog/catalog.h"

extern "C" const unsigned char malvoranCatalogBlobStart[];
extern "C" const unsigned char malvoranCatalogBlobEnd[];

std::optional<BlobBytes> embeddedCatalogBlob() {
    return BlobBytes{malvoranCatalogBlobStart,
                     static_cast<size_t>(malvoranCatalogBlobEnd - malvoranCatalogBlobStart)};
}
