// The catalogue's columns as the table formats declare them, read from the column table, and
// their cells.
#include "table/star_columns.h"

#include "present/value_format.h"

CoordinateSystem catalogCoordinateSystem() { return CoordinateSystem{kCatalogSystemId, "J2000.0"}; }

OutputColumn starColumn(ResultColumn column) {
    const ResultColumnFacts& facts = columnFacts(column);
    OutputColumn output;
    output.name = facts.name;
    output.type = facts.type;
    output.unit = facts.unit;
    output.ucd = facts.ucd;
    output.description = facts.description;
    if (column == ResultColumn::Ra || column == ResultColumn::Dec) output.coordinates = kCatalogSystemId;
    return output;
}

std::vector<OutputColumn> exportColumns() {
    std::vector<OutputColumn> columns;
    for (const ResultColumnFacts& facts : kResultColumns) columns.push_back(starColumn(facts.column));
    return columns;
}

void appendStarCell(RowCells& row, const StarRecord& record, ResultColumn column) {
    appendExportValue(row.bytes, record, column);
    endCell(row);
}

void appendExportCells(RowCells& row, const StarRecord& record, const Match& match, SearchMode mode) {
    for (const ResultColumnFacts& facts : kResultColumns) {
        if (facts.column == ResultColumn::Separation) {
            if (mode != SearchMode::Identifier) appendExportNumber(row.bytes, match.separation, facts.exportDecimals);
            endCell(row);
        } else {
            appendStarCell(row, record, facts.column);
        }
    }
}
