// Linear scan of all records for a Tycho key or a Hipparcos number.
#include "search/identifier_lookup.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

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
// From this many queries on, the pass over a catalogue of at least as many records as below
// (the main one, not the supplement) is shared among threads, each over a run of records.
constexpr size_t kQueriesForSharedPass = 1000;
constexpr uint32_t kRecordsForSharedPass = 200'000;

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

    // The slot where the search for the words starts.
    size_t firstSlot(const TycWords& words) const {
        return ((words.head ^ (uint64_t{words.tail} << 29)) * 0xC2B2AE3D27D4EB4Full) >> shift;
    }

    // The slot that holds the words, or the empty one where they would go.
    size_t slotOf(const TycWords& words) const {
        for (size_t at = firstSlot(words);; at = (at + 1) & (slots.size() - 1)) {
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

size_t tycQueryCount(std::span<const IdQuery> queries) {
    return static_cast<size_t>(
        std::count_if(queries.begin(), queries.end(), [](const IdQuery& q) { return q.kind == IdKind::Tyc; }));
}

}  // namespace

// The distinct identifiers of a batch, numbered: Hipparcos numbers by a table indexed by the
// number, Tycho keys in a hash table with a bit filter in front.
struct BatchKeys {
    std::vector<uint32_t> keyOfHip;    // kMaxHip + 1 entries; kNoKey for a number not asked for
    TycKeyTable tycKeys;
    std::vector<uint64_t> tycFilter;   // 2^kFilterWordBits words, three bits set in one for each Tycho key
    std::vector<uint32_t> keyOfQuery;  // the key of each query of the batch
    uint32_t keyCount = 0;

    // The keys are numbered in the order of the queries that first ask for them, so that a
    // writer of the answers in query order reads the keys' lists in their order.
    explicit BatchKeys(std::span<const IdQuery> queries)
        : keyOfHip(kMaxHip + 1, kNoKey),
          tycKeys(tycQueryCount(queries)),
          tycFilter(size_t{1} << kFilterWordBits, 0),
          keyOfQuery(queries.size()) {
        for (size_t i = 0; i < queries.size(); ++i) {
            const IdQuery& q = queries[i];
            if (q.kind == IdKind::Hip) {
                if (keyOfHip[q.hipNumber] == kNoKey) keyOfHip[q.hipNumber] = keyCount++;
                keyOfQuery[i] = keyOfHip[q.hipNumber];
                continue;
            }
            const TycWords words = wordsOf(q.tycKey.data());
            keyOfQuery[i] = tycKeys.add(words, keyCount);
            const uint64_t mixed = filterMix(words);
            tycFilter[filterWord(mixed)] |= filterBits(mixed);
        }
    }

    bool mayHoldTyc(uint64_t mixed) const {
        const uint64_t bits = filterBits(mixed);
        return (tycFilter[filterWord(mixed)] & bits) == bits;
    }
};

IdentifierBatch numberIdentifiers(std::span<const IdQuery> queries) {
    return IdentifierBatch{std::make_shared<const BatchKeys>(queries)};
}

namespace {

// The records first to end that carry a key onto found, a block of them at a time: first the
// records that may carry one are picked out, the entries of the tables they will look at asked
// for; then those entries, read by then, are looked at. Ruling a record out takes the filter
// and the Hipparcos table, which stay in the cache; a record that may carry a Tycho key needs
// an entry of the hash table, which does not, and waiting for each in turn would cost the pass
// as much as its reading the records.
void findKeysInRecords(const Catalog& catalog, const BatchKeys& keys, uint32_t first, uint32_t end,
                       std::vector<BatchRecord>& found) {
    constexpr uint32_t kBlock = 256;
    const StarRecord* records = catalog.records;
    uint32_t hipCandidates[kBlock], tycCandidates[kBlock];
    for (uint32_t block = first; block < end; block += kBlock) {
        const uint32_t blockEnd = std::min(end, block + kBlock);
        uint32_t hips = 0, tycs = 0;
        for (uint32_t n = block; n < blockEnd; ++n) {
            const StarRecord* r = records + n;
            const uint32_t hip = readU32LE(&r->hip);
            hipCandidates[hips] = n;
            hips += unsigned{hip != 0 && hip <= kMaxHip && keys.keyOfHip[hip] != kNoKey};
            const TycWords words = wordsOf(r->tyc);
            if (keys.mayHoldTyc(filterMix(words))) {
                __builtin_prefetch(&keys.tycKeys.slots[keys.tycKeys.firstSlot(words)]);
                tycCandidates[tycs++] = n;
            }
        }
        for (uint32_t k = 0; k < hips; ++k) {
            const StarRecord* r = records + hipCandidates[k];
            found.push_back({keys.keyOfHip[readU32LE(&r->hip)], hipCandidates[k], readRecord(r), nullptr});
        }
        for (uint32_t k = 0; k < tycs; ++k) {
            const StarRecord* r = records + tycCandidates[k];
            const uint32_t key = keys.tycKeys.find(wordsOf(r->tyc));
            if (key != kNoKey) found.push_back({key, tycCandidates[k], readRecord(r), nullptr});
        }
    }
}

}  // namespace

BatchAnswers answerBatch(const Catalog& catalog, const IdentifierBatch& batch) {
    const BatchKeys& keys = *batch.keys;
    const size_t queryCount = keys.keyOfQuery.size();
    BatchAnswers answers;
    answers.keyOfQuery = keys.keyOfQuery;
    answers.first = std::vector<std::atomic<const BatchRecord*>>(keys.keyCount);

    // The pass: a long batch has the records read by several threads, each over a run of them
    // with a list of its own. Each then chains its records to their keys; the chains of a key
    // seen by two threads are in no order, which recordsOf puts right.
    const uint32_t recordCount = recordCountOf(catalog);
    const unsigned readers =
        queryCount < kQueriesForSharedPass || recordCount < kRecordsForSharedPass ? 1 : sharingThreads();
    answers.found.resize(readers);
    const auto runStart = [&](unsigned j) { return static_cast<uint32_t>(uint64_t{recordCount} * j / readers); };
    runOnThreads(readers, [&](unsigned j) {
        std::vector<BatchRecord>& found = answers.found[j];
        // Most identifiers name one star or two; room for more is made as the pass finds them.
        found.reserve((queryCount + queryCount / 4) / readers + 16);
        findKeysInRecords(catalog, keys, runStart(j), runStart(j + 1), found);
        for (BatchRecord& r : found) r.next = answers.first[r.key].exchange(&r, std::memory_order_relaxed);
    });
    return answers;
}

std::span<const BatchRecord* const> recordsOf(const BatchAnswers& answers, size_t query,
                                              std::vector<const BatchRecord*>& records) {
    records.clear();
    for (const BatchRecord* r = firstRecordOf(answers, query); r != nullptr; r = r->next) records.push_back(r);
    if (records.size() > 1)
        std::sort(records.begin(), records.end(),
                  [](const BatchRecord* a, const BatchRecord* b) { return a->record < b->record; });
    return records;
}

std::vector<IdentifierHit> findByIdentifiers(const Catalog& catalog, std::span<const IdQuery> queries) {
    const IdentifierBatch batch = numberIdentifiers(queries);
    const BatchAnswers answers = answerBatch(catalog, batch);
    std::vector<IdentifierHit> hits;
    std::vector<const BatchRecord*> records;
    for (size_t q = 0; q < queryCountOf(answers); ++q)
        for (const BatchRecord* r : recordsOf(answers, q, records))
            hits.push_back({static_cast<uint32_t>(q), r->record, r->star});
    return hits;
}
