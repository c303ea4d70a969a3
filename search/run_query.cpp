// Running the search of a query: the cone search or the identifier lookup.
#include "search/run_query.h"

#include "search/cone_search.h"
#include "search/identifier_lookup.h"

MatchList runQuery(const Catalog& catalog, const SearchQuery& query) {
    if (query.mode == SearchMode::Identifier) return findByIdentifier(catalog, query.identifier);
    return coneSearch(catalog, query.raDeg, query.decDeg, query.radiusDeg);
}
