// Results as a table shows them, for the tests of formatting and export: the catalogue, the
// search mode and the matches, held the way the program holds its own.
#pragma once

#include "catalog/catalog.h"
#include "present/result_rows.h"

struct ShownResults {
    Catalog catalog{};
    SearchMode searchMode = SearchMode::SkyRegion;
    MatchList currentResults;

    ResultRows rows() const { return ResultRows{catalog.records, &currentResults, searchMode}; }
};
