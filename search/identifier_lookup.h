// Lookup of the records that carry a Tycho identifier or a Hipparcos number.
#pragma once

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
class IdentifierBatch {
public:
    explicit IdentifierBatch(std::span<const IdQuery> queries);
    IdentifierBatch(IdentifierBatch&&) noexcept;
    ~IdentifierBatch();

    const BatchKeys& keys() const { return *keys_; }
    // The number of each query's identifier, one for each query of the batch.
    std::span<const uint32_t> keyOfQuery() const;

private:
    std::unique_ptr<BatchKeys> keys_;
};

// A record that carries an identifier of a batch, with a copy of it taken during the pass, so
// that a caller writing the answers in query order reads no record of the catalogue again.
struct BatchRecord {
    uint32_t key;  // the identifier's number in the batch
    uint32_t record;
    StarRecord star;
};

// A batch answered from one catalogue: the records of each query, in record order. A query
// repeated in the batch has the same records each time. Refers to the batch it answers, which
// must outlive it.
class BatchAnswers {
public:
    std::span<const BatchRecord* const> of(size_t query) const {
        const uint32_t key = keyOfQuery_[query];
        return std::span<const BatchRecord* const>(byKey_).subspan(keyFirst_[key], keyFirst_[key + 1] - keyFirst_[key]);
    }
    size_t queryCount() const { return keyOfQuery_.size(); }

private:
    friend BatchAnswers answerBatch(const Catalog& catalog, const IdentifierBatch& batch);
    std::vector<std::vector<BatchRecord>> found_;  // each reader's records, in record order
    std::vector<const BatchRecord*> byKey_;        // the records of key 0, then of key 1, ...
    std::vector<uint32_t> keyFirst_;               // where each key's records start in byKey_; one more
    std::span<const uint32_t> keyOfQuery_;
};

// The batch answered in one pass over the catalogue's records, shared among threads for a
// long batch.
BatchAnswers answerBatch(const Catalog& catalog, const IdentifierBatch& batch);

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
