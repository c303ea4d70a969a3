// Catalogue values as UTF-16 text for the screen (Display) and the clipboard export (Export).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/star_record.h"
#include "present/result_columns.h"
#include "present/result_rows.h"

// Tested only for zero: any non-zero value acts as Export.
enum class FormatMode : uint8_t { Display = 0, Export = 1 };

// The result columns as the dialog's list view numbers them (ResultColumn's order): 0 to 6 are
// also the results table's columns; all nine, in this order, are the export's columns.
enum ColumnKind : uint32_t {
    TycColumn = static_cast<uint32_t>(ResultColumn::Tyc),
    HipColumn = static_cast<uint32_t>(ResultColumn::Hip),
    RaColumn = static_cast<uint32_t>(ResultColumn::Ra),
    DecColumn = static_cast<uint32_t>(ResultColumn::Dec),
    BtColumn = static_cast<uint32_t>(ResultColumn::Bt),
    VtColumn = static_cast<uint32_t>(ResultColumn::Vt),
    SeparationColumn = static_cast<uint32_t>(ResultColumn::Separation),  // arcminutes from the search centre
    PmRaColumn = static_cast<uint32_t>(ResultColumn::PmRa),              // mas/yr, times cos(Dec)
    PmDecColumn = static_cast<uint32_t>(ResultColumn::PmDec),            // mas/yr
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

// Room for the Export text of any one value: any finite double (309 integer digits) with the 1
// to 8 decimals callers ask for; a conversion that would still not fit gives no characters
// rather than a cut number.
inline constexpr size_t kExportValueRoom = 340;

// formatNumber(value, decimals, FormatMode::Export) appended as UTF-8 bytes.
void appendExportNumber(std::string& bytes, double value, int decimals);
// The same written at `at`, which has kExportValueRoom bytes of room; the end of the text.
char* writeExportNumber(char* at, double value, int decimals);

// The value of a numeric column of the record (Ra, Dec, Bt, Vt, PmRa, PmDec): its position in
// degrees, a magnitude or a proper motion in mas/yr, NaN when absent. NaN for other columns.
double recordNumber(const StarRecord& record, ResultColumn column);

// The Export text of one of the record's own values (any column but Separation, which adds
// nothing) appended as UTF-8 bytes: what formatCell gives in Export mode, without a wide
// string on the way, for tables of many rows.
void appendExportValue(std::string& bytes, const StarRecord& record, ResultColumn column);
// The same written at `at`, which has kExportValueRoom bytes of room; the end of the text.
char* writeExportValue(char* at, const StarRecord& record, ResultColumn column);

// One value of row `row` of the results; empty text outside the rows or the nine kinds.
std::wstring formatCell(const ResultRows& rows, size_t row, uint32_t kind, FormatMode mode);
