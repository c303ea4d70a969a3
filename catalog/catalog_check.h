// The deep check of a catalogue blob that comes from outside the program: every record where
// the searches rely on finding it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalog/catalog.h"

// The first record that breaks a rule, and the rule in words.
struct CatalogFault {
    uint32_t record;
    std::string rule;
};

// Checks every record of a catalogue that passed validateCatalogBlob, in record order: RA in
// [0, 360) and Dec in [-90, +90] on the stored integers, a finite magnitude key, BT and VT each
// absent or within [-2, 30], HIP 0 (none) or 1 to 120,404, a proper
// motion absent in both parts or finite and below 100000 mas/yr in both (as the public files
// write it), filed in the cell its position gives (the cone search skips cells and windows by
// position, so a record filed elsewhere would be missed), and in its cell after the record
// before it (magnitude key, then tyc bytes). One pass over the records; nothing when every
// rule holds.
std::optional<CatalogFault> findCatalogFault(const Catalog& catalog);
