// The loaded catalogue: a read-only view into the blob, validated once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "catalog/star_record.h"

struct Catalog {
    const uint32_t* index;      // the 2593 CatalogIndex entries: the blob's first byte
    const StarRecord* records;  // record 0: blob byte 10,372
};

struct BlobBytes {
    const unsigned char* data;
    size_t size;
};

// The blob carried by the executable, or nothing when it cannot be found. The bytes stay at
// one address for the life of the process.
std::optional<BlobBytes> embeddedCatalogBlob();

// The quick start-up checks on any byte range: exact size, index[0] = 0, index[2592] = record
// count, a non-decreasing table. No record is examined, so the cost does not depend on the
// number of stars.
std::optional<Catalog> validateCatalogBlob(const unsigned char* data, size_t size);

// The embedded blob, located and validated (the quick checks above), or nothing.
std::optional<Catalog> loadCatalog();

// Index entry c read from the blob (the table is only guaranteed 4-byte aligned).
inline uint32_t cellStart(const Catalog& catalog, uint32_t c) {
    return readU32LE(catalog.index + c);
}
