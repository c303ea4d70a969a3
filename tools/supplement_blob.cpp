// Ordering, indexing, laying out, writing and reading back a supplement blob.
#include "tools/supplement_blob.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "catalog/output_file.h"
#include "catalog/sky_cell.h"
#include "catalog/supplement_layout.h"

namespace {

uint32_t cellOf(const SupplementStar& s) { return cellOfPosition(s.record.raE8, s.record.decE8); }

}  // namespace

bool supplementOrderLess(const SupplementStar& a, const SupplementStar& b) {
    const uint32_t cellA = cellOf(a), cellB = cellOf(b);
    if (cellA != cellB) return cellA < cellB;
    return supplementInCellOrderLess(a.record, a.hp, b.record, b.hp);
}

std::vector<uint32_t> assembleSupplement(std::vector<SupplementStar>& stars) {
    std::sort(stars.begin(), stars.end(), supplementOrderLess);
    std::vector<uint32_t> index(kIndexEntryCount, 0);
    // Count the stars of each cell, then turn the counts into starts.
    for (const SupplementStar& s : stars) ++index[cellOf(s) + 1];
    for (uint32_t c = 1; c < kIndexEntryCount; ++c) index[c] += index[c - 1];
    return index;
}

std::vector<unsigned char> layOutSupplementBlob(const std::vector<uint32_t>& index,
                                                const std::vector<SupplementStar>& stars) {
    const uint32_t count = static_cast<uint32_t>(stars.size());
    std::vector<unsigned char> bytes(supplementBlobBytes(count));
    std::memcpy(bytes.data(), index.data(), kIndexBytes);
    unsigned char* records = bytes.data() + kSupplementRecordsOffset;
    unsigned char* hps = bytes.data() + supplementHpOffset(count);
    for (uint32_t n = 0; n < count; ++n) {
        std::memcpy(records + kRecordBytes * n, &stars[n].record, kRecordBytes);
        std::memcpy(hps + kSupplementHpBytes * n, &stars[n].hp, kSupplementHpBytes);
    }
    return bytes;
}

bool writeSupplementBlobFile(const std::string& path, const std::vector<unsigned char>& bytes,
                             std::string& error) {
    // As the main catalogue's blob: whole or not at all, and only a regular file is ever
    // replaced (renaming over a device such as /dev/full or over a folder would destroy it).
    return writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          NonRegularName::Refuse, error);
}

bool readSupplementBlob(const std::string& path, std::vector<SupplementStar>& stars, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    const uint32_t count = bytes.size() < kIndexBytes ? 0 : readU32LE(bytes.data() + 4 * kCellCount);
    if (bytes.size() < kIndexBytes || bytes.size() != supplementBlobBytes(count)) {
        error = path + " is " + numberText(bytes.size()) +
                " bytes, not an index and the records and Hp values its last entry counts";
        return false;
    }
    stars.resize(count);
    for (uint32_t n = 0; n < count; ++n) {
        std::memcpy(&stars[n].record, bytes.data() + kSupplementRecordsOffset + kRecordBytes * n, kRecordBytes);
        stars[n].hp = supplementHp(bytes.data() + supplementHpOffset(count), n);
    }
    return true;
}
