// A whole file brought into memory: mapped read-only (input tables read from disk) or copied
// into the process's own memory (catalogue blobs given on the command line).
#pragma once

#include <filesystem>
#include <optional>

#include "catalog/catalog.h"

// The bytes of the regular file at path, mapped read-only, or nothing when it is not a regular
// file (a folder, a device or a named pipe is never opened) or cannot be opened or mapped. An empty file gives an empty range. The mapping is never released: like the
// embedded blob, the bytes stay at one address for the life of the process.
std::optional<BlobBytes> mapFileReadOnly(const std::filesystem::path& path);

// Lets the process's memory go of the whole pages of a mapped file's bytes [data, data + size),
// which a reader is done with for now: they stay mapped, and are read from the file (or the
// system's cache of it) again if touched, so a long file read part by part keeps only a part
// resident.
void releaseMappedPages(const void* data, size_t size);

// The bytes of the regular file at path read into memory of the process's own, or nothing on
// the same refusals as mapFileReadOnly or when a read fails. A mapping of a file faults when
// another program truncates the file (SIGBUS), so a catalogue from outside, which the program
// reads for the whole run, is copied once instead. A file that shrinks while it is read gives
// the bytes it still had. Never released: the bytes stay at one address for the life of the
// process, and at least 16-byte aligned.
std::optional<BlobBytes> copyFileIntoMemory(const std::filesystem::path& path);
