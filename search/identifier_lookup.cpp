// Linear scan of all records for a Tycho key or a Hipparcos number.
#include "search/identifier_lookup.h"

#include <cstring>

namespace {

uint64_t readU64(const void* at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

MatchList findHip(const Catalog& catalog, uint32_t hipNumber) {
    // Records without a Hipparcos number hold 0, which no parsed query carries.
    MatchList matches;
    for (uint32_t i = 0; i < kRecordCount; ++i) {
        if (readU32LE(&catalog.records[i].hip) == hipNumber) matches.entries.push_back({i, 0.0});
    }
    return matches;
}

MatchList findTyc(const Catalog& catalog, const TycKey& key) {
    // The 12 key bytes as one 8-byte and one 4-byte word, read once; the record's last 4
    // bytes are read only when its first 8 agree.
    const uint64_t keyHead = readU64(key.data());
    const uint32_t keyTail = readU32LE(key.data() + 8);
    MatchList matches;
    for (uint32_t i = 0; i < kRecordCount; ++i) {
        const char* tyc = catalog.records[i].tyc;
        if (readU64(tyc) == keyHead && readU32LE(tyc + 8) == keyTail)
            matches.entries.push_back({i, 0.0});
    }
    return matches;
}

}  // namespace

MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query) {
    // The list stays in record order: every separation is 0, so matchLess has nothing to add.
    if (query.kind == IdKind::Hip) return findHip(catalog, query.hipNumber);
    return findTyc(catalog, query.tycKey);
}
