// The results as the tab-separated table that "Copy table" puts on the clipboard.
#pragma once

#include <cstddef>
#include <string>

#include "present/result_columns.h"
#include "present/result_rows.h"

// The header line, CR LF included: the nine column names of the column table, in its order.
// It is the same in both interface languages, so a copied table reads the same everywhere.
inline constexpr const wchar_t* kExportHeaderLine = kExportHeaderChars.data();

// Appends row `row` of the results: its nine values in Export form, separated by tabs,
// followed by CR LF.
void appendExportLine(std::wstring& text, const ResultRows& rows, size_t row);

// The whole table: the header line, then one line for every row of the results in its order.
// Every line, the last included, ends in CR LF.
std::wstring exportTableText(const ResultRows& rows);
