// Ordering, indexing and writing of a catalogue blob.
#include "tools/catalog_assembly.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + " exists and is not a regular file";
        return false;
    }
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(index.data(), sizeof(uint32_t), index.size(), out) == index.size() &&
                   std::fwrite(records.data(), sizeof(StarRecord), records.size(), out) == records.size();
    // fclose flushes: a full disk may only show here.
    bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
