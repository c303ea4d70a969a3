// Catalogue values as UTF-16 text for the screen (Display) and the clipboard export (Export).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/star_record.h"
#include "present/result_rows.h"

// Tested only for zero: any non-zero value acts as Export.
enum class FormatMode : uint8_t { Display = 0, Export = 1 };

// The values of a result row. 0 to 6 are also the results table's columns; all nine, in this
// order, are the export's columns.
enum ColumnKind : uint32_t {
    TycColumn = 0,
    HipColumn = 1,
    RaColumn = 2,
    DecColumn = 3,
    BtColumn = 4,
    VtColumn = 5,
    SeparationColumn = 6,  // arcminutes from the search centre
    PmRaColumn = 7,        // mas/yr, times cos(Dec)
    PmDecColumn = 8,       // mas/yr
};

// The text of an absent value: an em dash on screen, nothing in the export.
std::wstring missingMark(FormatMode mode);

// value with the given decimals; NaN and infinities give the missing mark.
std::wstring formatNumber(double value, int decimals, FormatMode mode);

// value with the given decimals and the user's decimal separator as it is at this call.
std::wstring formatLocalized(double value, int decimals);

// "TYC a-b-c" from the record's 12 tyc bytes, or an em dash when they do not read as three
// numbers. The same text on screen and in the export.
std::wstring formatTyc(const StarRecord& record);

// formatNumber(value, decimals, FormatMode::Export) appended as UTF-8 bytes.
void appendExportNumber(std::string& bytes, double value, int decimals);

// The Export text of one of the record's own values (any kind but SeparationColumn, which
// adds nothing) appended as UTF-8 bytes: what formatCell gives in Export mode, without a
// wide string on the way, for tables of many rows.
void appendExportValue(std::string& bytes, const StarRecord& record, uint32_t kind);

// One value of row `row` of the results; empty text outside the rows or the nine kinds.
std::wstring formatCell(const ResultRows& rows, size_t row, uint32_t kind, FormatMode mode);
