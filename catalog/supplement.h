// Tycho-2 Supplement 1 as the program reads it: the blob of catalog/supplement_layout.h, its
// records seen as a catalogue of their own, so the cone search and the identifier lookup run
// on them as they run on the main one, and the Hp array beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "catalog/supplement_layout.h"

struct Supplement {
    Catalog stars;               // the index and the records, in the main catalogue's layout
    const unsigned char* hpArray;  // one float32 Hp per record, NaN unless the star is mflag H
    uint32_t recordCount;
};

// The supplement blob carried by malvoran-cli, or nothing when the build has none.
std::optional<BlobBytes> embeddedSupplementBlob();

// The checks on a supplement blob: its size for the record count its last index entry gives,
// index[0] = 0 and a non-decreasing index; nothing when one fails.
std::optional<Supplement> validateSupplementBlob(const unsigned char* data, size_t size);

// The embedded supplement, located and checked (validateSupplementBlob, then
// findSupplementFault), or nothing.
std::optional<Supplement> loadSupplement();

// The deep check run once at start-up: the record count Supplement 1 has, and every record
// filed in the cell its position gives, so that the cone search finds it. The first fault in
// words, or nothing.
std::optional<std::string> findSupplementFault(const Supplement& supplement);

// Hp of the supplement's record n, NaN when the star has none.
inline float supplementHpOf(const Supplement& supplement, uint32_t record) {
    return supplementHp(supplement.hpArray, record);
}

// Record n of the supplement, copied out of the blob.
inline StarRecord supplementRecord(const Supplement& supplement, uint32_t record) {
    return readRecord(supplement.stars.records + record);
}
