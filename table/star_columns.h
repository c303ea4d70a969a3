// The catalogue's columns in the tables malvoran-cli writes: the export's names, and the
// type, unit, UCD and description that ECSV and VOTable declare.
#pragma once

#include <cstdint>
#include <vector>

#include "catalog/star_record.h"
#include "query/search_query.h"
#include "search/match.h"
#include "table/table_output.h"

// The coordinate system of the catalogue's positions (ICRS at epoch J2000.0), as the tables
// declare it.
inline constexpr char kCatalogSystemId[] = "ICRS_J2000";
CoordinateSystem catalogCoordinateSystem();

// The column of one ColumnKind, named as in the export's header line.
OutputColumn starColumn(uint32_t kind);

// The export's nine columns, in its order.
std::vector<OutputColumn> exportColumns();

// Appends the record's value of the kind (not the separation) as a cell.
void appendStarCell(RowCells& row, const StarRecord& record, uint32_t kind);

// Appends the nine cells of an export row: the record's values, and the match's separation in
// arcminutes, a null for an identifier search.
void appendExportCells(RowCells& row, const StarRecord& record, const Match& match, SearchMode mode);
