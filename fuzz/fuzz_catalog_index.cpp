// Fuzzes blob validation: a valid index table with entries overwritten by the input, checked
// against a plain statement of the rules.
#include <cstring>
#include <vector>

#include "catalog/catalog.h"
#include "fuzz/fuzz_input.h"

namespace {

std::vector<unsigned char>& blob() {
    static std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBlobBytes, 0);
        for (uint32_t c = 0; c <= kCellCount; ++c) {
            uint32_t entry = static_cast<uint32_t>(uint64_t{kRecordCount} * c / kCellCount);
            std::memcpy(b.data() + 4 * c, &entry, 4);
        }
        return b;
    }();
    return bytes;
}

bool rulesHold(const unsigned char* index) {
    if (readU32LE(index) != 0 || readU32LE(index + 4 * kCellCount) != kRecordCount) return false;
    for (uint32_t i = 1; i <= kCellCount; ++i)
        if (readU32LE(index + 4 * i) < readU32LE(index + 4 * (i - 1))) return false;
    return true;
}

}  // namespace

// Input: records of 6 bytes, a 16-bit entry number (taken modulo 2593) and a 32-bit value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char>& bytes = blob();
    std::vector<unsigned char> saved(bytes.begin(), bytes.begin() + kIndexBytes);
    for (size_t i = 0; i + 6 <= size; i += 6) {
        const uint32_t entry = (data[i] | data[i + 1] << 8) % kIndexEntryCount;
        std::memcpy(bytes.data() + 4 * entry, data + i + 2, 4);
    }
    const bool accepted = validateCatalogBlob(bytes.data(), bytes.size()).has_value();
    FUZZ_CHECK(accepted == rulesHold(bytes.data()));
    // A size off by the input's length is never accepted.
    if (size > 0) FUZZ_CHECK(!validateCatalogBlob(bytes.data(), bytes.size() - (size % 7 + 1)).has_value());
    std::memcpy(bytes.data(), saved.data(), kIndexBytes);
    return 0;
}
