// Linear scan of all records for a Tycho key or a Hipparcos number.
#include "search/identifier_lookup.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "search/large_pages.h"
#include "search/run_on_threads.h"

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

// The records a catalogue holds: the main one's, or the supplement's, which shares its layout.
uint32_t recordCountOf(const Catalog& catalog) { return cellStart(catalog, kCellCount); }

// Every record n below recordCount for which matches(n) is 1, in record order.
template <class Matches>
MatchList recordsWhere(uint32_t recordCount, Matches matches) {
    MatchList found;
    uint32_t i = 0;
    for (; i + kGroup <= recordCount; i += kGroup) {
        if (!(matches(i) | matches(i + 1) | matches(i + 2) | matches(i + 3))) continue;
        for (uint32_t k = i; k < i + kGroup; ++k)
            if (matches(k)) found.entries.push_back({k, 0.0});
    }
    for (; i < recordCount; ++i)
        if (matches(i)) found.entries.push_back({i, 0.0});
    return found;
}

MatchList findHip(const Catalog& catalog, uint32_t hipNumber) {
    // Records without a Hipparcos number hold 0, which no parsed query carries.
    const StarRecord* records = catalog.records;
    return recordsWhere(recordCountOf(catalog),
                        [&](uint32_t i) { return unsigned{readU32LE(&records[i].hip) == hipNumber}; });
}

MatchList findTyc(const Catalog& catalog, const TycKey& key) {
    // The 12 key bytes as one 8-byte and one 4-byte word, read once. Both words of every
    // record are compared without a branch: thousands of records can share the first 8 bytes
    // ("0001 000" starts every TYC 1-N-n with N below 1000), and a branch on those alone would
    // leave the scan's one branch unpredictable there.
    const uint64_t keyHead = readU64(key.data());
    const uint32_t keyTail = readU32LE(key.data() + 8);
    const StarRecord* records = catalog.records;
    return recordsWhere(recordCountOf(catalog), [&](uint32_t i) {
        return unsigned{readU64(records[i].tyc) == keyHead} & unsigned{readU32LE(records[i].tyc + 8) == keyTail};
    });
}

}  // namespace

MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query) {
    // The list stays in record order: every separation is 0, so matchLess has nothing to add.
    if (query.kind == IdKind::Hip) return findHip(catalog, query.hipNumber);
    return findTyc(catalog, query.tycKey);
}

namespace {

constexpr uint32_t kNoKey = std::numeric_limits<uint32_t>::max();
// From this many queries on, two threads share the pass.
constexpr size_t kQueriesForTwoReaders = 1000;

// A Tycho key as two words.
struct TycWords {
    uint64_t head = 0;
    uint32_t tail = 0;
    bool operator==(const TycWords&) const = default;
};

TycWords wordsOf(const char* key) { return TycWords{readU64(key), readU32LE(key + 8)}; }

// A 2^21-bit filter (256 KB) over the batch's Tycho keys, three bits of one word set for each key:
// small enough to stay in the processor's second-level cache while the records stream past, so
// most records are ruled out by one cached word, and few enough false hits (a few records in
// a thousand for 100,000 keys) that the exact look-ups stay rare.
constexpr uint32_t kFilterWordBits = 15;
// Every bit of the mix depends on every byte of the key (a multiply alone leaves its low bits
// to the key's first bytes, the TYC1 digits that thousands of stars share).
uint64_t filterMix(const TycWords& w) {
    uint64_t x = (w.head ^ (uint64_t{w.tail} << 29)) * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 32)) * 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
}
uint32_t filterWord(uint64_t mixed) { return static_cast<uint32_t>(mixed >> (64 - kFilterWordBits)); }
uint64_t filterBits(uint64_t mixed) {
    return uint64_t{1} << (mixed & 63) | uint64_t{1} << (mixed >> 6 & 63) | uint64_t{1} << (mixed >> 12 & 63);
}

// The Tycho keys of a batch in an open-addressed hash table at most three quarters full, each
// with its number; 16 bytes a slot, so that the table stays small.
struct TycKeyTable {
    struct Slot {
        uint64_t head = 0;
        uint32_t tail = 0;
        uint32_t key = kNoKey;  // kNoKey: empty
    };
    std::vector<Slot> slots;
    uint32_t shift;

    explicit TycKeyTable(size_t keys) {
        uint32_t bits = 4;
        while ((size_t{1} << bits) * 3 < 4 * keys + 4) ++bits;
        slots.resize(size_t{1} << bits);
        shift = 64 - bits;
    }

    // The slot that holds the words, or the empty one where they would go.
    size_t slotOf(const TycWords& words) const {
        const uint64_t mixed = (words.head ^ (uint64_t{words.tail} << 29)) * 0xC2B2AE3D27D4EB4Full;
        for (size_t at = mixed >> shift;; at = (at + 1) & (slots.size() - 1)) {
            const Slot& slot = slots[at];
            if (slot.key == kNoKey || (slot.head == words.head && slot.tail == words.tail)) return at;
        }
    }

    // The number of the key, or kNoKey when the batch does not hold it.
    uint32_t find(const TycWords& words) const { return slots[slotOf(words)].key; }

    // The number of the key, which gets the next number from keyCount when it is new.
    uint32_t add(const TycWords& words, uint32_t& keyCount) {
        Slot& slot = slots[slotOf(words)];
        if (slot.key == kNoKey) slot = Slot{words.head, words.tail, keyCount++};
        return slot.key;
    }
};

// The distinct identifiers of a batch, numbered: Hipparcos numbers by a table indexed by the
// number, Tycho keys in a hash table with a bit filter in front.
struct BatchKeys {
    std::vector<uint32_t> keyOfHip;    // kMaxHip + 1 entries; kNoKey for a number not asked for
    TycKeyTable tycKeys;
    std::vector<uint64_t> tycFilter;   // 2^kFilterWordBits words, three bits set in one for each Tycho key
    std::vector<uint32_t> keyOfQuery;  // the key of each query of the batch
    uint32_t keyCount = 0;

    bool mayHoldTyc(uint64_t mixed) const {
        const uint64_t bits = filterBits(mixed);
        return (tycFilter[filterWord(mixed)] & bits) == bits;
    }
};

BatchKeys numberKeys(std::span<const IdQuery> queries) {
    const size_t tycQueries = static_cast<size_t>(
        std::count_if(queries.begin(), queries.end(), [](const IdQuery& q) { return q.kind == IdKind::Tyc; }));
    BatchKeys keys{std::vector<uint32_t>(kMaxHip + 1, kNoKey), TycKeyTable(tycQueries),
                   std::vector<uint64_t>(size_t{1} << kFilterWordBits, 0), std::vector<uint32_t>(queries.size()), 0};
    for (size_t i = 0; i < queries.size(); ++i) {
        const IdQuery& q = queries[i];
        if (q.kind != IdKind::Hip) continue;
        if (keys.keyOfHip[q.hipNumber] == kNoKey) keys.keyOfHip[q.hipNumber] = keys.keyCount++;
        keys.keyOfQuery[i] = keys.keyOfHip[q.hipNumber];
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        const IdQuery& q = queries[i];
        if (q.kind != IdKind::Tyc) continue;
        const TycWords words = wordsOf(q.tycKey.data());
        keys.keyOfQuery[i] = keys.tycKeys.add(words, keys.keyCount);
        const uint64_t mixed = filterMix(words);
        keys.tycFilter[filterWord(mixed)] |= filterBits(mixed);
    }
    return keys;
}

// A record that carries a key of the batch, with a copy of it taken during the pass.
struct KeyHit {
    uint32_t key;
    uint32_t record;
    StarRecord star;
};

// The records first to end that carry a key, in record order, onto found.
void findKeysInRecords(const Catalog& catalog, const BatchKeys& keys, uint32_t first, uint32_t end,
                       std::vector<KeyHit>& found) {
    const StarRecord* records = catalog.records;
    for (uint32_t n = first; n < end; ++n) {
        const StarRecord* r = records + n;
        const uint32_t hip = readU32LE(&r->hip);
        if (hip != 0 && hip <= kMaxHip && keys.keyOfHip[hip] != kNoKey)
            found.push_back({keys.keyOfHip[hip], n, readRecord(r)});
        const TycWords words = wordsOf(r->tyc);
        if (keys.mayHoldTyc(filterMix(words))) {
            const uint32_t key = keys.tycKeys.find(words);
            if (key != kNoKey) found.push_back({key, n, readRecord(r)});
        }
    }
}

// The one pass over the catalogue: every record that carries a key, in record order. A long
// batch has the records read by two threads, each over half of them; their lists follow one
// another.
std::vector<KeyHit> passOverRecords(const Catalog& catalog, const BatchKeys& keys, size_t queryCount) {
    std::vector<KeyHit> hits;
    // Most identifiers name one star or two; room for more is made as the pass finds them.
    reserveWithLargePages(hits, queryCount + queryCount / 4);
    const uint32_t recordCount = recordCountOf(catalog);
    if (queryCount < kQueriesForTwoReaders || std::thread::hardware_concurrency() < 2) {
        findKeysInRecords(catalog, keys, 0, recordCount, hits);
        return hits;
    }
    std::vector<KeyHit> secondHalf;
    reserveWithLargePages(secondHalf, queryCount / 2 + queryCount / 4);
    runBeside([&] { findKeysInRecords(catalog, keys, 0, recordCount / 2, hits); },
              [&] { findKeysInRecords(catalog, keys, recordCount / 2, recordCount, secondHalf); });
    hits.insert(hits.end(), secondHalf.begin(), secondHalf.end());
    return hits;
}

// The records of each key, still in record order, then each query's in query order.
std::vector<IdentifierHit> hitsInQueryOrder(const std::vector<KeyHit>& keyHits, const BatchKeys& keys) {
    std::vector<uint32_t> keyFirst(keys.keyCount + 1, 0);
    for (const KeyHit& h : keyHits) ++keyFirst[h.key + 1];
    for (uint32_t k = 1; k <= keys.keyCount; ++k) keyFirst[k] += keyFirst[k - 1];
    std::vector<uint32_t> hitsByKey(keyHits.size());  // positions in keyHits
    {
        std::vector<uint32_t> next(keyFirst.begin(), keyFirst.end() - 1);
        for (uint32_t h = 0; h < keyHits.size(); ++h) hitsByKey[next[keyHits[h].key]++] = h;
    }
    size_t hitCount = 0;
    for (uint32_t key : keys.keyOfQuery) hitCount += keyFirst[key + 1] - keyFirst[key];
    std::vector<IdentifierHit> hits;
    reserveWithLargePages(hits, hitCount);
    for (size_t i = 0; i < keys.keyOfQuery.size(); ++i) {
        const uint32_t key = keys.keyOfQuery[i];
        for (uint32_t k = keyFirst[key]; k < keyFirst[key + 1]; ++k) {
            const KeyHit& found = keyHits[hitsByKey[k]];
            hits.push_back({static_cast<uint32_t>(i), found.record, found.star});
        }
    }
    return hits;
}

}  // namespace

std::vector<IdentifierHit> findByIdentifiers(const Catalog& catalog, std::span<const IdQuery> queries) {
    const BatchKeys keys = numberKeys(queries);
    const std::vector<KeyHit> keyHits = passOverRecords(catalog, keys, queries.size());
    return hitsInQueryOrder(keyHits, keys);
}
