// A whole file mapped read-only into memory: catalogue blobs and input tables read from disk.
#pragma once

#include <filesystem>
#include <optional>

#include "catalog/catalog.h"

// The bytes of the regular file at path, mapped read-only, or nothing when it is not a regular
// file (a folder, a device or a named pipe is never opened) or cannot be opened or mapped. An empty file gives an empty range. The mapping is never released: like the
// embedded blob, the bytes stay at one address for the life of the process.
std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path);
