// The tab-separated export of all results, built from the cells in Export form.
#include "present/export_table.h"

#include "present/value_format.h"

void appendExportLine(std::wstring& text, const ResultRows& rows, size_t row) {
    for (uint32_t kind = TycColumn; kind <= PmDecColumn; ++kind) {
        if (kind > TycColumn) text += L'\t';
        text += formatCell(rows, row, kind, FormatMode::Export);
    }
    text += L"\r\n";
}

std::wstring exportTableText(const ResultRows& rows) {
    const size_t count = rows.matches->size();
    std::wstring text = kExportHeaderLine;
    // A result line holds at most about 100 units; one reservation avoids regrowing a table
    // of 20,000 lines.
    text.reserve(text.size() + count * 100);
    for (size_t row = 0; row < count; ++row) appendExportLine(text, rows, row);
    return text;
}
