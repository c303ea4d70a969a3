// Linear scan of all records for a Tycho key or a Hipparcos number.
#include "search/identifier_lookup.h"

#include <cstring>

namespace {

uint64_t readU64(const void* at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Records are compared four at a time with one branch for the four, so the scan keeps pace
// with the memory it reads; a group with a hit is then looked at record by record. The tests
// give 0 or 1, combined with | and & so that no test waits on another.
constexpr uint32_t kGroup = 4;
static_assert(kRecordCount % kGroup == 1, "one record is left after the groups");

// Every record n for which matches(n) is 1, in record order.
template <class Matches>
MatchList recordsWhere(Matches matches) {
    MatchList found;
    uint32_t i = 0;
    for (; i + kGroup <= kRecordCount; i += kGroup) {
        if (!(matches(i) | matches(i + 1) | matches(i + 2) | matches(i + 3))) continue;
        for (uint32_t k = i; k < i + kGroup; ++k)
            if (matches(k)) found.entries.push_back({k, 0.0});
    }
    for (; i < kRecordCount; ++i)
        if (matches(i)) found.entries.push_back({i, 0.0});
    return found;
}

MatchList findHip(const Catalog& catalog, uint32_t hipNumber) {
    // Records without a Hipparcos number hold 0, which no parsed query carries.
    const StarRecord* records = catalog.records;
    return recordsWhere([&](uint32_t i) { return unsigned{readU32LE(&records[i].hip) == hipNumber}; });
}

MatchList findTyc(const Catalog& catalog, const TycKey& key) {
    // The 12 key bytes as one 8-byte and one 4-byte word, read once. Both words of every
    // record are compared without a branch: thousands of records can share the first 8 bytes
    // ("0001 000" starts every TYC 1-N-n with N below 1000), and a branch on those alone would
    // leave the scan's one branch unpredictable there.
    const uint64_t keyHead = readU64(key.data());
    const uint32_t keyTail = readU32LE(key.data() + 8);
    const StarRecord* records = catalog.records;
    return recordsWhere([&](uint32_t i) {
        return unsigned{readU64(records[i].tyc) == keyHead} & unsigned{readU32LE(records[i].tyc + 8) == keyTail};
    });
}

}  // namespace

MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query) {
    // The list stays in record order: every separation is 0, so matchLess has nothing to add.
    if (query.kind == IdKind::Hip) return findHip(catalog, query.hipNumber);
    return findTyc(catalog, query.tycKey);
}
