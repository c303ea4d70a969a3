// The embedded blob as the program's catalogue, once at start-up.
#include "catalog/catalog.h"

std::optional<Catalog> loadCatalog() {
    std::optional<BlobBytes> blob = embeddedCatalogBlob();
    if (!blob) return std::nullopt;
    return validateCatalogBlob(blob->data, blob->size);
}
