// Names, types, units, UCDs and descriptions of the catalogue's columns, and their cells.
#include "table/star_columns.h"

#include <string>

#include "present/export_table.h"
#include "present/value_format.h"

namespace {

struct StarColumnFacts {
    ValueType type;
    std::string_view unit;
    std::string_view ucd;
    const char* description;
    bool position;  // refers to the catalogue's coordinate system
};

StarColumnFacts factsOf(uint32_t kind) {
    switch (kind) {
    case TycColumn:
        return {ValueType::Text, "", "meta.id;meta.main", "Tycho-2 identifier, TYC1-TYC2-TYC3", false};
    case HipColumn:
        return {ValueType::Int32, "", "meta.id.cross", "Hipparcos number; null when the star has none", false};
    case RaColumn:
        return {ValueType::Float64, "deg", "pos.eq.ra;meta.main", "Right ascension, ICRS, epoch J2000.0", true};
    case DecColumn:
        return {ValueType::Float64, "deg", "pos.eq.dec;meta.main", "Declination, ICRS, epoch J2000.0", true};
    case BtColumn:
        return {ValueType::Float32, "mag", "phot.mag;em.opt.B", "Tycho BT magnitude", false};
    case VtColumn:
        return {ValueType::Float32, "mag", "phot.mag;em.opt.V", "Tycho VT magnitude", false};
    case SeparationColumn:
        return {ValueType::Float64, "arcmin", "pos.angDistance",
                "Distance from the search centre; null for an identifier search", false};
    case PmRaColumn:
        return {ValueType::Float32, "mas/yr", "pos.pm;pos.eq.ra", "Proper motion in right ascension, times cos(Dec)",
                false};
    default:  // PmDecColumn
        return {ValueType::Float32, "mas/yr", "pos.pm;pos.eq.dec", "Proper motion in declination", false};
    }
}

// The names of the export's header line, in order.
std::vector<std::string> exportNames() {
    std::vector<std::string> names(1);
    for (const wchar_t* c = kExportHeaderLine; *c != L'\r'; ++c) {
        if (*c == L'\t') names.emplace_back();
        else names.back() += static_cast<char>(*c);  // the names are ASCII
    }
    return names;
}

}  // namespace

CoordinateSystem catalogCoordinateSystem() { return CoordinateSystem{kCatalogSystemId, "J2000.0"}; }

OutputColumn starColumn(uint32_t kind) {
    static const std::vector<std::string> names = exportNames();
    const StarColumnFacts facts = factsOf(kind);
    OutputColumn column;
    column.name = names[kind];
    column.type = facts.type;
    column.unit = facts.unit;
    column.ucd = facts.ucd;
    column.description = facts.description;
    if (facts.position) column.coordinates = kCatalogSystemId;
    return column;
}

std::vector<OutputColumn> exportColumns() {
    std::vector<OutputColumn> columns;
    for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind) columns.push_back(starColumn(kind));
    return columns;
}

void appendStarCell(RowCells& row, const StarRecord& record, uint32_t kind) {
    appendExportValue(row.bytes, record, kind);
    endCell(row);
}

void appendExportCells(RowCells& row, const StarRecord& record, const Match& match, SearchMode mode) {
    for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind) {
        if (kind == SeparationColumn) {
            if (mode != SearchMode::Identifier) appendExportNumber(row.bytes, match.separation, 3);
            endCell(row);
        } else {
            appendStarCell(row, record, kind);
        }
    }
}
