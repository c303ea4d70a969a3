// The catalogue blob on Windows: resource RCDATA IDR_CATALOG of the program's own executable.
#include <windows.h>

#include "catalog/catalog.h"
#include "catalog/catalog_resource.h"

std::optional<BlobBytes> embeddedCatalogBlob() {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_CATALOG), RT_RCDATA);
    if (resource == nullptr) return std::nullopt;
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(bytes), size};
}
