// The quick checks of a catalogue blob, which give the Catalog view of its index and records.
#include "catalog/catalog.h"

std::optional<Catalog> validateCatalogBlob(const unsigned char* data, size_t size) {
    if (data == nullptr || size != kBlobBytes) return std::nullopt;
    if (readU32LE(data) != 0) return std::nullopt;
    if (readU32LE(data + 4 * kCellCount) != kRecordCount) return std::nullopt;
    uint32_t previous = 0;
    for (uint32_t i = 1; i <= kCellCount; ++i) {
        uint32_t entry = readU32LE(data + 4 * i);
        if (entry < previous) return std::nullopt;
        previous = entry;
    }
    return Catalog{reinterpret_cast<const uint32_t*>(data),
                   reinterpret_cast<const StarRecord*>(data + kIndexBytes)};
}
