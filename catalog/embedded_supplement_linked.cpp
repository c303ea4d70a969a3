// The supplement blob on platforms without resources: bytes linked into malvoran-cli.
#include "catalog/supplement.h"

extern "C" const unsigned char malvoranSupplementBlobStart[];
extern "C" const unsigned char malvoranSupplementBlobEnd[];

std::optional<BlobBytes> embeddedSupplementBlob() {
    return BlobBytes{malvoranSupplementBlobStart,
                     static_cast<size_t>(malvoranSupplementBlobEnd - malvoranSupplementBlobStart)};
}
