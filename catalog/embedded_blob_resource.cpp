// The catalogue blob on Windows: resource RCDATA IDR_CATALOG of the program's own executable.
#include "catalog/catalog.h"
#include "catalog/catalog_resource.h"
#include "catalog/resource_bytes.h"

std::optional<BlobBytes> embeddedCatalogBlob() { return resourceBytes(IDR_CATALOG); }
