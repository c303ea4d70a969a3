// Tycho-2 Supplement 1 in malvoran-cli's tables: the supplement in use, and the two columns
// that close a row with --supplement, Catalogue and Hp_mag.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalog/supplement.h"
#include "search/supplement_join.h"
#include "table/table_output.h"

// The supplement the program carries, or nothing, with the reason on err, when it has none or
// it fails its checks.
std::optional<Supplement> useSupplement(std::FILE* err);

// The supplement when --supplement is given and it can serve; `refused` is set when it was
// asked for and cannot (the reason is then on err).
std::optional<Supplement> requestedSupplement(bool asked, std::FILE* err, bool& refused);

// Catalogue and Hp_mag, as the column table describes them.
std::vector<OutputColumn> supplementColumns();

// The two cells: the star's catalogue ("main" or "suppl1") and its Hp, empty unless it has one.
void appendSourceCells(RowCells& row, StarSource source, float hpMag);

// Hp of a supplement star, NaN for a star of the main catalogue.
float hpOfSource(const Supplement* supplement, StarSource source, uint32_t record);

// The line on stderr for a star that only the supplement carries, found without --supplement:
// which star it is, and that --supplement lists it.
std::string supplementOnlyNote(const StarRecord& star);
