// Writing result tables in chunks of UTF-8.
#include "cli/table_output.h"

#include <string>

#include "cli/utf8.h"
#include "present/export_table.h"

bool writeTable(std::FILE* out, const ResultRows& rows, bool crlf) {
    constexpr size_t kChunkBytes = 1 << 16;
    std::wstring line = kExportHeaderLine;
    std::string bytes;
    const size_t count = rows.matches->size();
    for (size_t row = 0;; ++row) {
        if (!crlf) {
            line.resize(line.size() - 2);  // every line ends in CR LF, and no field holds either
            line += L'\n';
        }
        appendUtf8(bytes, line);
        if (bytes.size() >= kChunkBytes || row == count) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
            bytes.clear();
        }
        if (row == count) break;
        line.clear();
        appendExportLine(line, rows, row);
    }
    return std::fflush(out) == 0;
}
