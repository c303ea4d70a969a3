// Lookup of the records that carry a Tycho identifier or a Hipparcos number.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "catalog/catalog.h"
#include "query/identifier_query.h"
#include "search/match.h"

// Every record carrying the identifier, in record order, each with separation 0. Scans the
// whole catalogue: there is no index by identifier.
MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query);

// The distinct identifiers of a batch, numbered, and what a pass over a catalogue needs to
// find them quickly. Made once for a batch, whichever catalogues then answer it.
struct BatchKeys;
struct IdentifierBatch {
    std::shared_ptr<const BatchKeys> keys;  // never null once numbered
};

IdentifierBatch numberIdentifiers(std::span<const IdQuery> queries);

// A record that carries an identifier of a batch, with a copy of it taken during the pass, so
// that a caller writing the answers in query order reads no record of the catalogue again.
struct BatchRecord {
    uint32_t key;  // the identifier's number in the batch
    uint32_t record;
    StarRecord star;
    const BatchRecord* next;  // another record of the same identifier, in no order, or nullptr
};

// A batch answered from one catalogue: the records of each query. A query repeated in the batch
// has the same records each time. Refers to the batch it answers, which must outlive it.
struct BatchAnswers {
    std::vector<std::vector<BatchRecord>> found;        // the records each reader found
    std::vector<std::atomic<const BatchRecord*>> first;  // of each key, the head of its records' chain
    std::span<const uint32_t> keyOfQuery;                // the key of each query, held by the batch
};

// The batch answered in one pass over the catalogue's records, shared among threads for a
// long batch.
BatchAnswers answerBatch(const Catalog& catalog, const IdentifierBatch& batch);

inline size_t queryCountOf(const BatchAnswers& answers) { return answers.keyOfQuery.size(); }

// The head of the chain of the query's records, in no order, or nullptr.
inline const BatchRecord* firstRecordOf(const BatchAnswers& answers, size_t query) {
    return answers.first[answers.keyOfQuery[query]].load(std::memory_order_relaxed);
}

// The query's records in record order, gathered in `records`, which is reused from call to
// call.
std::span<const BatchRecord* const> recordsOf(const BatchAnswers& answers, size_t query,
                                              std::vector<const BatchRecord*>& records);

inline bool answered(const BatchAnswers& answers, size_t query) { return firstRecordOf(answers, query) != nullptr; }

// Asks for the query's first record to be read into the cache, a few queries ahead of its use.
inline void prefetchRecordsOf(const BatchAnswers& answers, size_t query) {
    if (query < queryCountOf(answers)) __builtin_prefetch(firstRecordOf(answers, query));
}

// One answer of a batch: the query's number in the batch, a record that carries it, and a copy
// of that record.
struct IdentifierHit {
    uint32_t query;
    uint32_t record;
    StarRecord star;
};

// Every record carrying each of the identifiers, found in one pass over the catalogue: in
// query order, and for each query in record order (as findByIdentifier gives them). A query
// repeated in the batch is answered each time.
std::vector<IdentifierHit> findByIdentifiers(const Catalog& catalog, std::span<const IdQuery> queries);
