// A build without a supplement blob: --supplement says so, and nothing else changes.
#include "catalog/supplement.h"

std::optional<BlobBytes> embeddedSupplementBlob() { return std::nullopt; }
