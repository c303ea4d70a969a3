// The results as the tab-separated table that "Copy table" puts on the clipboard.
#pragma once

#include <cstddef>
#include <string>

#include "present/result_rows.h"

// The header line, CR LF included: the nine column names in ColumnKind order. It is the same
// in both interface languages, so a copied table reads the same everywhere.
inline constexpr wchar_t kExportHeaderLine[] =
    L"TYC\tHIP\tRA_ICRS_deg\tDec_ICRS_deg\tBT_mag\tVT_mag\tSeparation_arcmin\t"
    L"PM_RAcosDec_mas_yr\tPM_Dec_mas_yr\r\n";

// Appends row `row` of the results: its nine values in Export form, separated by tabs,
// followed by CR LF.
void appendExportLine(std::wstring& text, const ResultRows& rows, size_t row);

// The whole table: the header line, then one line for every row of the results in its order.
// Every line, the last included, ends in CR LF.
std::wstring exportTableText(const ResultRows& rows);
