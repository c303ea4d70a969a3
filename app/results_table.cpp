// The results table and the details line.
#include "app/results_table.h"

#include <algorithm>

#include "app/resource.h"
#include "app/win_controls.h"
#include "present/value_format.h"

namespace {

constexpr COLORREF kTableBackground = RGB(255, 252, 244);
constexpr COLORREF kTableText = RGB(44, 80, 76);

}  // namespace

std::array<int, kTableColumnCount> columnWidthsPx(int clientWidthPx, int scrollBarWidthPx) {
    // Room for a vertical scroll bar and 2 pixels of slack, but never narrower than 280 in all.
    const int w = clientWidthPx - scrollBarWidthPx;
    const int base = w - 2 > 280 ? w - 2 : 280;
    std::array<int, kTableColumnCount> widths{};
    for (int i = 0; i < kTableColumnCount; ++i) widths[i] = kColumnWeight[i] * base / kColumnWeightTotal;
    return widths;
}

void initResultsTable() {
    HWND table = appState.resultsTable;
    SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    SendMessageW(table, LVM_SETBKCOLOR, 0, kTableBackground);
    SendMessageW(table, LVM_SETTEXTBKCOLOR, 0, kTableBackground);
    SendMessageW(table, LVM_SETTEXTCOLOR, 0, kTableText);

    RECT client{};
    GetClientRect(table, &client);
    const std::array<int, kTableColumnCount> widths = columnWidthsPx(client.right, GetSystemMetrics(SM_CXVSCROLL));
    for (int i = 0; i < kTableColumnCount; ++i) {
        // The headers get their texts from applyInterfaceTexts right afterwards.
        wchar_t placeholder[] = L" ";
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = widths[i];
        column.pszText = placeholder;
        SendMessageW(table, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

void supplyCellText(NMLVDISPINFOW* request) {
    LVITEMW& item = request->item;
    if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return;
    // A negative row, widened with its sign, lies far beyond the results and reads as empty.
    const size_t row = static_cast<size_t>(static_cast<intptr_t>(item.iItem));
    const std::wstring text = formatCell(currentRows(), row, static_cast<uint32_t>(item.iSubItem), FormatMode::Display);
    const size_t copied = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
    std::copy_n(text.data(), copied, item.pszText);
    item.pszText[copied] = L'\0';
}

std::wstring detailsLine(const StarRecord& record) {
    // The labels are the same in both languages; U+2212 is the minus sign, U+03BC the Greek mu.
    const double colour = static_cast<double>(record.bt) - static_cast<double>(record.vt);
    return L"BT \u2212 VT   " + formatNumber(colour, 3, FormatMode::Display) +
           L"     |     \u03BCRA*   " + formatNumber(record.pmRa, 1, FormatMode::Display) +
           L"     \u03BCDec   " + formatNumber(record.pmDec, 1, FormatMode::Display) + L"   mas/yr";
}

void updateDetails() {
    // A selected row outside the results (the table may still hold the old count while a
    // publication is under way) counts as no selection.
    const int selected = LvGetSelected(appState.resultsTable);
    if (selected < 0 || static_cast<size_t>(selected) >= appState.currentResults.size()) {
        DlgItemEnable(IDC_SEARCH_NEARBY, false);
        DlgItemSetText(IDC_DETAILS, L"");
        return;
    }
    DlgItemEnable(IDC_SEARCH_NEARBY, true);
    const StarRecord record =
        readRecord(appState.catalog.records + appState.currentResults[static_cast<size_t>(selected)].record);
    DlgItemSetText(IDC_DETAILS, detailsLine(record));
}
