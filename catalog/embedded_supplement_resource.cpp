// The supplement blob on Windows: resource RCDATA IDR_SUPPLEMENT of malvoran-cli.
#include <windows.h>

#include "catalog/catalog_resource.h"
#include "catalog/supplement.h"

std::optional<BlobBytes> embeddedSupplementBlob() {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_SUPPLEMENT), RT_RCDATA);
    if (resource == nullptr) return std::nullopt;
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(bytes), size};
}
