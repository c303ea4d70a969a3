// The tab-separated export of all results, built from the cells in Export form.
#include "present/export_table.h"

#include "app/app_state.h"
#include "present/value_format.h"

void appendExportLine(std::wstring& text, size_t row) {
    for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind) {
        if (kind > TycColumn) text += L'\t';
        text += formatCell(row, kind, FormatMode::Export);
    }
    text += L"\r\n";
}

std::wstring exportTableText() {
    const size_t rows = appState.currentResults.size();
    std::wstring text = kExportHeaderLine;
    // A result line holds at most about 100 units; one reservation avoids regrowing a table
    // of 20,000 lines.
    text.reserve(text.size() + rows * 100);
    for (size_t row = 0; row < rows; ++row) appendExportLine(text, row);
    return text;
}
