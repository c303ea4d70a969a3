// Publication of the embedded blob as the program's catalogue, once at start-up.
#include "app/app_state.h"
#include "catalog/catalog.h"

bool loadCatalog() {
    std::optional<BlobBytes> blob = embeddedCatalogBlob();
    if (!blob) return false;
    std::optional<Catalog> catalog = validateCatalogBlob(blob->data, blob->size);
    if (!catalog) return false;
    appState.catalog = *catalog;
    appState.loaded = true;
    return true;
}
