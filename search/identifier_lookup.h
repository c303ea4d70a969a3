// Lookup of the records that carry a Tycho identifier or a Hipparcos number.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "catalog/catalog.h"
#include "query/identifier_query.h"
#include "search/match.h"

// Every record carrying the identifier, in record order, each with separation 0. Scans the
// whole catalogue: there is no index by identifier.
MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query);

// One answer of a batch: the query's number in the batch, a record that carries it, and a copy
// of that record taken during the pass, so that a caller writing the answers in query order
// reads no record again.
struct IdentifierHit {
    uint32_t query;
    uint32_t record;
    StarRecord star;
};

// Every record carrying each of the identifiers, found in one pass over the catalogue: in
// query order, and for each query in record order (as findByIdentifier gives them). A query
// repeated in the batch is answered each time.
std::vector<IdentifierHit> findByIdentifiers(const Catalog& catalog, std::span<const IdQuery> queries);
