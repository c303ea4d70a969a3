// ECSV tables written by astropy itself (tests/write_ecsv_with_astropy.py, run before this
// test): the header's names, datatypes, units and delimiter, and every field of every record,
// against what astropy's own reader makes of the same file.
//
//     ecsv_astropy_files_tests FOLDER [GoogleTest options]
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "table/ecsv_header.h"
#include "table/ecsv_records.h"

namespace {

std::filesystem::path gFolder;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct ExpectedColumn {
    std::string name, datatype, unit;
};
struct ExpectedTable {
    char delimiter = ' ';
    std::vector<ExpectedColumn> columns;
    bool meta = false;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

ExpectedTable expectedTable(const std::filesystem::path& path) {
    ExpectedTable table;
    std::istringstream lines(fileText(path));
    for (std::string line; std::getline(lines, line);) {
        if (line == "delimiter SPACE") {
            table.delimiter = ' ';
        } else if (line == "delimiter COMMA") {
            table.delimiter = ',';
        } else if (line.rfind("column ", 0) == 0) {
            const std::string rest = line.substr(7);
            const size_t tab1 = rest.find('\t'), tab2 = rest.find('\t', tab1 + 1);
            table.columns.push_back({unescaped(rest.substr(0, tab1)), rest.substr(tab1 + 1, tab2 - tab1 - 1), rest.substr(tab2 + 1)});
        } else if (line.rfind("meta ", 0) == 0) {
            table.meta = line == "meta yes";
        } else if (line == "row") {
            table.rows.emplace_back();
        } else if (line == "null") {
            table.rows.back().push_back(std::nullopt);
        } else if (line.rfind("value ", 0) == 0) {
            table.rows.back().push_back(unescaped(line.substr(6)));
        } else {
            ADD_FAILURE() << path << ": unexpected line " << line;
        }
    }
    return table;
}

TEST(EcsvWrittenByAstropy, ReadsAsAstropyReadsIt) {
    ASSERT_FALSE(gFolder.empty()) << "usage: ecsv_astropy_files_tests FOLDER";
    size_t tables = 0;
    bool spaceSeen = false, commaSeen = false;
    for (const auto& entry : std::filesystem::directory_iterator(gFolder)) {
        if (entry.path().extension() != ".expected") continue;
        std::filesystem::path ecsvPath = entry.path();
        ecsvPath.replace_extension(".ecsv");
        SCOPED_TRACE(ecsvPath.filename().string());
        const ExpectedTable expected = expectedTable(entry.path());
        const std::string text = fileText(ecsvPath);
        ++tables;
        (expected.delimiter == ' ' ? spaceSeen : commaSeen) = true;

        ASSERT_TRUE(startsAsEcsv(text));
        EcsvProblem problem;
        const std::optional<EcsvHeader> header = readEcsvHeader(text, problem);
        ASSERT_TRUE(header.has_value()) << ecsvProblemMessage(problem);
        EXPECT_EQ(header->version, "1.0");
        EXPECT_EQ(header->delimiter, expected.delimiter);
        EXPECT_EQ(header->schema, "astropy-2.0");
        EXPECT_EQ(header->hasMeta, expected.meta);
        ASSERT_EQ(header->columns.size(), expected.columns.size());
        for (size_t i = 0; i < expected.columns.size(); ++i) {
            EXPECT_EQ(header->columns[i].name, expected.columns[i].name);
            EXPECT_EQ(header->columns[i].datatype, expected.columns[i].datatype);
            EXPECT_EQ(header->columns[i].unit, expected.columns[i].unit);
        }

        EcsvScan scan{text, header->delimiter, header->dataStart, header->dataLine};
        std::vector<EcsvField> fields;
        uint64_t line = 0;
        for (size_t row = 0; row < expected.rows.size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            ASSERT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::Read);
            ASSERT_EQ(fields.size(), expected.rows[row].size()) << "line " << line;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (!expected.rows[row][i]) {
                    EXPECT_TRUE(isEcsvNull(fields[i])) << "column " << expected.columns[i].name << ": "
                                                       << ecsvFieldValue(fields[i]);
                } else {
                    EXPECT_FALSE(isEcsvNull(fields[i])) << "column " << expected.columns[i].name;
                    EXPECT_EQ(ecsvFieldValue(fields[i]), *expected.rows[row][i]) << "column " << expected.columns[i].name;
                }
            }
        }
        EXPECT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::End);
    }
    // The writer's four tables: each kind of table with each delimiter.
    EXPECT_EQ(tables, 4u);
    EXPECT_TRUE(spaceSeen);
    EXPECT_TRUE(commaSeen);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) gFolder = argv[1];
    return RUN_ALL_TESTS();
}
