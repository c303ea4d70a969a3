// The supplement blob checked and seen as a catalogue.
#include "catalog/supplement.h"

#include "catalog/sky_cell.h"

std::optional<Supplement> validateSupplementBlob(const unsigned char* data, size_t size) {
    if (data == nullptr || size < kIndexBytes) return std::nullopt;
    const uint32_t count = readU32LE(data + 4 * kCellCount);
    if (size != supplementBlobBytes(count) || readU32LE(data) != 0) return std::nullopt;
    for (uint32_t c = 0; c < kCellCount; ++c)
        if (readU32LE(data + 4 * c) > readU32LE(data + 4 * (c + 1))) return std::nullopt;
    return Supplement{Catalog{reinterpret_cast<const uint32_t*>(data),
                              reinterpret_cast<const StarRecord*>(data + kSupplementRecordsOffset)},
                      data + supplementHpOffset(count), count};
}

std::optional<std::string> findSupplementFault(const Supplement& supplement) {
    if (supplement.recordCount != kSupplementRecordCount)
        return "it holds " + std::to_string(supplement.recordCount) + " records, not " +
               std::to_string(kSupplementRecordCount);
    for (uint32_t c = 0; c < kCellCount; ++c) {
        for (uint32_t n = cellStart(supplement.stars, c); n < cellStart(supplement.stars, c + 1); ++n) {
            const StarRecord r = supplementRecord(supplement, n);
            if (r.raE8 < 0 || r.raE8 >= kFullCircleE8 || r.decE8 < -kNinetyDegE8 || r.decE8 > kNinetyDegE8)
                return "record " + std::to_string(n) + ": its position lies outside the sky";
            if (cellOfPosition(r.raE8, r.decE8) != c)
                return "record " + std::to_string(n) + ": it is filed in cell " + std::to_string(c) +
                       " but its position lies in cell " + std::to_string(cellOfPosition(r.raE8, r.decE8));
        }
    }
    return std::nullopt;
}
