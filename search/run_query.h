// The search a query read from the fields asks for.
#pragma once

#include "catalog/catalog.h"
#include "query/search_query.h"
#include "search/match.h"

// Runs the search the query asks for: the cone search or the identifier lookup.
MatchList runQuery(const Catalog& catalog, const SearchQuery& query);
