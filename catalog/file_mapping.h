// A whole file brought into memory: mapped read-only (the tests' catalogue) or copied into the
// process's own memory (catalogue blobs and input tables given on the command line).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "catalog/catalog.h"

// The bytes of the regular file at path, mapped read-only, or nothing when it is not a regular
// file (a folder, a device or a named pipe is never opened) or cannot be opened or mapped. An empty file gives an empty range. The mapping is never released: like the
// embedded blob, the bytes stay at one address for the life of the process.
std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path);

// The bytes of the regular file at path read into memory of the process's own, at most
// mostBytes of them, or nothing on the same refusals as mapFileReadOnly or when a read fails.
// A mapping of a file faults when another program truncates the file (SIGBUS), so a file from
// outside, which the program reads for the whole run, is copied once instead. A file that
// shrinks while it is read gives the bytes it still had; one that grows, the bytes it had when
// opened. Never released: the bytes stay at one address for the life of the process, and at
// least 16-byte aligned.
std::optional<BlobBytes> copyFileIntoMemory(const std::filesystem::path& path, size_t mostBytes = SIZE_MAX);
