// What a table of results shows: the matches of one search and the records they name.
#pragma once

#include "catalog/star_record.h"
#include "query/search_query.h"
#include "search/match.h"

struct ResultRows {
    const StarRecord* records;  // the catalogue's records, which the matches number
    const MatchList* matches;   // the rows, in order
    SearchMode mode;            // an Identifier search has no separations to show
};
