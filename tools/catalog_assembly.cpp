// Ordering, indexing and writing of a catalogue blob.
#include "tools/catalog_assembly.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "catalog/output_file.h"
#include "catalog/sky_cell.h"

namespace {

uint32_t cellOf(const StarRecord& r) { return cellOfPosition(r.raE8, r.decE8); }

}  // namespace

bool catalogOrderLess(const StarRecord& a, const StarRecord& b) {
    uint32_t cellA = cellOf(a), cellB = cellOf(b);
    if (cellA != cellB) return cellA < cellB;
    return inCellOrderLess(a, b);
}

std::vector<uint32_t> assembleCatalog(std::vector<StarRecord>& records) {
    std::sort(records.begin(), records.end(), catalogOrderLess);
    std::vector<uint32_t> index(kIndexEntryCount, 0);
    // Count the records of each cell, then turn the counts into starts.
    for (const StarRecord& r : records) ++index[cellOf(r) + 1];
    for (uint32_t c = 1; c < kIndexEntryCount; ++c) index[c] += index[c - 1];
    return index;
}

bool writeCatalogBlob(const std::string& path, const std::vector<uint32_t>& index,
                      const std::vector<StarRecord>& records, std::string& error) {
    // Only a regular file is ever replaced: renaming over a device such as /dev/full or over
    // a folder would destroy it (or fail only after all the work).
    std::optional<OutputFile> out = openOutputFile(path, NonRegularName::Refuse, error);
    if (!out) return false;
    writeOutputBytes(*out, std::string_view(reinterpret_cast<const char*>(index.data()), index.size() * sizeof(uint32_t)));
    writeOutputBytes(*out, std::string_view(reinterpret_cast<const char*>(records.data()),
                                            records.size() * sizeof(StarRecord)));
    if (commitOutputFile(*out)) return true;
    error = out->error;
    return false;
}
