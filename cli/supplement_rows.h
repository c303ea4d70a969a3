// Tycho-2 Supplement 1 in malvoran-cli's tables: the supplement in use, and the two columns
// that close a row with --supplement, Catalogue and Hp_mag.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/supplement.h"
#include "cli/arguments.h"
#include "search/supplement_join.h"
#include "table/table_output.h"

// The catalogues a command searches: --catalog FILE or the embedded one, and with --supplement
// Supplement 1 too; nothing, with the reason on err, when either cannot serve.
struct SearchedCatalogues {
    Catalog catalog;
    std::optional<Supplement> supplement;  // with --supplement
};
std::optional<SearchedCatalogues> requestedCatalogues(const CliRequest& request, std::FILE* err);

// Catalogue and Hp_mag, as the column table describes them.
std::vector<OutputColumn> supplementColumns();

// The two cells: the star's catalogue ("main" or "suppl1") and its Hp, empty unless it has one.
void appendSourceCells(RowCells& row, StarSource source, float hpMag);

// Hp of a supplement star, NaN for a star of the main catalogue.
float hpOfSource(const Supplement* supplement, StarSource source, uint32_t record);

// The line on stderr for a star that only the supplement carries, found without --supplement:
// which star it is, and that --supplement lists it.
std::string supplementOnlyNote(const StarRecord& star);
