// The results table (a list view with virtual rows over appState.currentResults) and the
// details line under it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

#include "catalog/star_record.h"

inline constexpr int kTableColumnCount = 7;

// Relative column widths; they add up to kColumnWeightTotal.
inline constexpr std::array<int, kTableColumnCount> kColumnWeight = {116, 62, 102, 102, 56, 56, 73};
inline constexpr int kColumnWeightTotal = 567;

// Column widths in pixels for a table whose client area is clientWidthPx wide.
std::array<int, kTableColumnCount> columnWidthsPx(int clientWidthPx, int scrollBarWidthPx);

// Extended styles, colours and the seven columns (with one-space placeholder headers).
void initResultsTable();

// Answers the table's request for one cell text.
void supplyCellText(NMLVDISPINFOW* request);

// The details line for the selected row, empty without one; "Search nearby" enabled exactly
// while a row of the results is selected.
void updateDetails();

// The details line for one record of the catalogue.
std::wstring detailsLine(const StarRecord& record);
