// The bytes of an RCDATA resource of the program's own executable, on Windows: where the
// embedded catalogue and supplement blobs are found.
#pragma once

#include <windows.h>

#include <optional>

#include "catalog/catalog.h"

inline std::optional<BlobBytes> resourceBytes(int resourceId) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    if (resource == nullptr) return std::nullopt;
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = LockResource(loaded);
    if (bytes == nullptr) return std::nullopt;
    return BlobBytes{static_cast<const unsigned char*>(bytes), size};
}
