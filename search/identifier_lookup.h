// Lookup of the records that carry a Tycho identifier or a Hipparcos number.
#pragma once

#include "catalog/catalog.h"
#include "search/identifier_query.h"
#include "search/match.h"

// Every record carrying the identifier, in record order, each with separation 0. Scans the
// whole catalogue: there is no index by identifier.
MatchList findByIdentifier(const Catalog& catalog, const IdQuery& query);
