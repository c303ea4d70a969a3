// A regular file's bytes mapped into memory, read-only, where the system allows it safely: a
// window then costs neither a copy nor fresh pages. Another program may cut the file short
// meanwhile; the pages it takes away then read as zeros instead of faulting, and
// inputCutShort() says so, for the reader to report the file changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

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
