// The catalogue's columns in the tables malvoran-cli writes, as the column table describes
// them, and their cells.
#pragma once

#include <vector>

#include "catalog/star_record.h"
#include "present/result_columns.h"
#include "query/search_query.h"
#include "search/match.h"
#include "table/table_output.h"

// The coordinate system of the catalogue's positions (ICRS at epoch J2000.0), as the tables
// declare it.
inline constexpr char kCatalogSystemId[] = "ICRS_J2000";
CoordinateSystem catalogCoordinateSystem();

// The output column of a result column: its name, type, unit, UCD and description, and for a
// position the catalogue's coordinate system.
OutputColumn starColumn(ResultColumn column);

// The export's nine columns, in its order.
std::vector<OutputColumn> exportColumns();

// Appends the record's value in the column (not the separation) as a cell.
void appendStarCell(RowCells& row, const StarRecord& record, ResultColumn column);

// Appends the nine cells of an export row: the record's values, and the match's separation in
// arcminutes, a null for an identifier search.
void appendExportCells(RowCells& row, const StarRecord& record, const Match& match, SearchMode mode);
