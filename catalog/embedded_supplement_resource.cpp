// The supplement blob on Windows: resource RCDATA IDR_SUPPLEMENT of malvoran-cli.
#include "catalog/catalog_resource.h"
#include "catalog/resource_bytes.h"
#include "catalog/supplement.h"

std::optional<BlobBytes> embeddedSupplementBlob() { return resourceBytes(IDR_SUPPLEMENT); }
