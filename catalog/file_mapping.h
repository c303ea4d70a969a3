// Files brought into memory: a whole file mapped read-only (the tests' catalogue) or copied into
// the process's own memory (catalogue blobs given on the command line), or a table of targets
// mapped a window at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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

// A regular file's bytes mapped a window at a time, read-only, where the system allows it
// safely: a window then costs neither a copy nor fresh pages. Another program may cut the file
// short meanwhile; the pages it takes away then read as zeros instead of faulting, and
// inputCutShort() says so, for the reader to report the file changed.
struct MappableFile;  // an open file, as each system keeps one

// The mapped bytes [offset, offset + size) of a file; unmapped when the last window holding
// them lets go.
struct MappedRange {
    const char* data = nullptr;  // the byte at offset
    size_t size = 0;
    void* base = nullptr;  // the whole mapping, from the page holding offset
    size_t baseBytes = 0;

    MappedRange() = default;
    MappedRange(const MappedRange&) = delete;
    MappedRange& operator=(const MappedRange&) = delete;
    ~MappedRange();
};

struct MappableFileClose {
    void operator()(MappableFile* file) const;
};
using MappableFileHandle = std::unique_ptr<MappableFile, MappableFileClose>;

// The file at path opened for mapping; null where this system maps no input, or when it cannot
// be opened (the caller then reads it).
MappableFileHandle openForMapping(const std::filesystem::path& path);

// The file's length now, or nothing when it cannot be told.
bool currentFileBytes(const MappableFile& file, uint64_t& bytes);

// The bytes [offset, offset + size) mapped, size > 0; null when they cannot be.
std::shared_ptr<const MappedRange> mapFileRange(const MappableFile& file, uint64_t offset, size_t size);

// Whether some mapped page has read as zeros because the file no longer held it.
bool inputCutShort();
