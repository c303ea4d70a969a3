// Fuzzes the reader of target tables: records and fields (CSV quoting, TSV, ECSV, line ends),
// the finding of the RA and Dec columns (or the split ones), and the checked rows of a whole
// table, in decimal degrees or sexagesimal.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "query/field_text.h"
#include "query/sexagesimal.h"
#include "table/table_reader.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// Every record of the text read in turn: the cursor always moves on, and every field lies in
// the text.
void readEveryRecord(std::string_view text, char delimiter) {
    TableScan scan{text, delimiter};
    std::vector<TableField> fields;
    uint64_t line = 0;
    for (;;) {
        const size_t before = scan.at;
        const uint64_t lineBefore = scan.line;
        const RecordStatus status = readTableRecord(scan, fields, line);
        if (status != RecordStatus::Read) break;
        FUZZ_CHECK(scan.at > before && scan.at <= text.size());
        FUZZ_CHECK(line >= lineBefore && scan.line >= line);
        FUZZ_CHECK(!fields.empty());
        for (const TableField& field : fields) {
            FUZZ_CHECK(inside(field.raw, text));
            const std::string value = fieldValue(field);
            FUZZ_CHECK(value.size() <= field.raw.size());
            if (!field.quoted) FUZZ_CHECK(value.find(delimiter) == std::string::npos && value.find('\n') == std::string::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readEveryRecord(text, ',');
    readEveryRecord(text, '\t');

    TableProblem problem;
    const std::optional<TargetTable> table = readTargetTable(text, std::nullopt, std::nullopt, problem);
    if (!table) {
        FUZZ_CHECK(!problem.reason.empty());
        return 0;
    }
    const TableLayout& layout = table->layout;
    const TargetRows& targets = table->rows;
    if (layout.syntax == TableSyntax::Delimited) FUZZ_CHECK(layout.delimiter == delimiterOfHeader(text));
    if (!layout.split) {
        FUZZ_CHECK(layout.raColumn < layout.names.size() && layout.decColumn < layout.names.size());
        FUZZ_CHECK(layout.raColumn != layout.decColumn);
        FUZZ_CHECK(columnsWithUsualNames(layout.names, kRaColumnNames).size() == 1);
    }
    const size_t rows = targets.size();
    FUZZ_CHECK(targets.raDeg.size() == rows && targets.decDeg.size() == rows);
    // Each row read again from where it starts has the header's width and the same values.
    TableScan scan = scanOfLayout(layout, text);
    std::vector<TableField> fields;
    uint64_t line = 0;
    for (size_t r = 0; r < rows; ++r) {
        FUZZ_CHECK(r == 0 || targets.rowStart[r] > targets.rowStart[r - 1]);
        FUZZ_CHECK(targets.raDeg[r] >= 0 && targets.raDeg[r] <= 360);
        FUZZ_CHECK(targets.decDeg[r] >= -90 && targets.decDeg[r] <= 90);
        scan.at = targets.rowStart[r];
        FUZZ_CHECK(readTableRecord(scan, fields, line) == RecordStatus::Read);
        FUZZ_CHECK(fields.size() == layout.names.size());
        if (layout.split) continue;
        const std::string raText = fieldValue(fields[layout.raColumn]);
        const std::optional<double> ra =
            layout.raSexagesimal ? readSexagesimalRa(raText).deg : parseTableNumber(raText, 0, 360);
        FUZZ_CHECK(ra && *ra == targets.raDeg[r]);
    }
    if (layout.split) return 0;
    // A column named by its own name is found again, unless another has the same name.
    const std::string& raName = layout.names[layout.raColumn];
    const std::optional<size_t> named = columnNamed(layout.names, raName);
    if (named) FUZZ_CHECK(named == layout.raColumn || layout.names[*named] == raName);
    return 0;
}
