// ECSV tables: the splitting of data records (delimiters, quoting, nulls, blank and comment
// lines), the header with its YAML block in the forms astropy writes, and the header's
// problems with their lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "table/ecsv_header.h"
#include "table/ecsv_records.h"
#include "table/ecsv_yaml.h"

namespace {

// A field as the cases write it: its value, or nothing for a null.
using FieldValue = std::optional<std::string>;
const FieldValue kNull = std::nullopt;

std::vector<FieldValue> valuesOf(const std::vector<EcsvField>& fields) {
    std::vector<FieldValue> values;
    for (const EcsvField& field : fields) values.push_back(isEcsvNull(field) ? kNull : FieldValue(ecsvFieldValue(field)));
    return values;
}

// --- records --------------------------------------------------------------------------------

struct RecordCase {
    char delimiter;
    std::string text;
    EcsvRecordStatus status;
    std::vector<FieldValue> fields;  // when read
    size_t recordEnd;                // where the next record starts; npos: the text's end
};

constexpr size_t kEnd = std::string::npos;

const RecordCase kRecords[] = {
    // Space-delimited, as astropy writes it: "" for a null or an empty string, quotes around a
    // value with a blank or a quote, doubled quotes inside.
    {' ', "a b c\n", EcsvRecordStatus::Read, {"a", "b", "c"}, kEnd},
    {' ', "  a   b  \n", EcsvRecordStatus::Read, {"a", "b"}, kEnd},  // runs of spaces are one delimiter
    {' ', "\"alc yone\" 56.75 24.12\n", EcsvRecordStatus::Read, {"alc yone", "56.75", "24.12"}, kEnd},
    {' ', "\"say \"\"hi\"\"\" 1.0 \"\"\n", EcsvRecordStatus::Read, {"say \"hi\"", "1.0", kNull}, kEnd},
    {' ', "\"\" 3.0\n", EcsvRecordStatus::Read, {kNull, "3.0"}, kEnd},
    {' ', "\"\"\n", EcsvRecordStatus::Read, {kNull}, kEnd},
    {' ', "a\tb c\n", EcsvRecordStatus::Read, {"a\tb", "c"}, kEnd},  // a tab is no delimiter
    {' ', "ab\"c d\n", EcsvRecordStatus::Read, {"ab\"c", "d"}, kEnd},  // a quote inside a field is text
    {' ', "\" padded \" x\n", EcsvRecordStatus::Read, {"padded", "x"}, kEnd},  // astropy trims values
    {' ', "\"a,b\" c,d\n", EcsvRecordStatus::Read, {"a,b", "c,d"}, kEnd},
    {' ', "é 日本 2.0\n", EcsvRecordStatus::Read, {"é", "日本", "2.0"}, kEnd},
    {' ', "a b\r\nc d\n", EcsvRecordStatus::Read, {"a", "b"}, 5},  // CR LF
    {' ', "a b", EcsvRecordStatus::Read, {"a", "b"}, kEnd},         // no line end at the end
    {' ', "\"line\nbreak\" 10.0\nnext 1\n", EcsvRecordStatus::Read, {"line\nbreak", "10.0"}, 18},
    {' ', "   \n", EcsvRecordStatus::Read, {}, kEnd},
    {' ', "\"a\"b c\n", EcsvRecordStatus::TextAfterQuote, {}, 0},
    {' ', "\"a\"\tb\n", EcsvRecordStatus::TextAfterQuote, {}, 0},
    {' ', "a \"bc\n", EcsvRecordStatus::UnclosedQuote, {}, kEnd},
    // Comma-delimited: an empty field for a null or an empty string.
    {',', "a,b,c\n", EcsvRecordStatus::Read, {"a", "b", "c"}, kEnd},
    {',', "alc yone,56.75,24.12\n", EcsvRecordStatus::Read, {"alc yone", "56.75", "24.12"}, kEnd},
    {',', "\"say \"\"hi\"\"\",1.0,,2,,False\n", EcsvRecordStatus::Read, {"say \"hi\"", "1.0", kNull, "2", kNull, "False"}, kEnd},
    {',', ",3.0,3.0\n", EcsvRecordStatus::Read, {kNull, "3.0", "3.0"}, kEnd},
    {',', "a,\n", EcsvRecordStatus::Read, {"a", kNull}, kEnd},
    {',', "a, ,b\n", EcsvRecordStatus::Read, {"a", kNull, "b"}, kEnd},
    {',', "\"a,b\",4.0\n", EcsvRecordStatus::Read, {"a,b", "4.0"}, kEnd},
    {',', "a, b ,  \"c d\"\n", EcsvRecordStatus::Read, {"a", "b", "c d"}, kEnd},  // spaces after a comma pass
    {',', "\"a\" ,b\n", EcsvRecordStatus::Read, {"a", "b"}, kEnd},
    {',', "two  spaces,x\n", EcsvRecordStatus::Read, {"two  spaces", "x"}, kEnd},
    {',', "\"a\"x,b\n", EcsvRecordStatus::TextAfterQuote, {}, 0},
    {',', "a,\"b\n", EcsvRecordStatus::UnclosedQuote, {}, kEnd},
};

TEST(EcsvRecords, SplitsAsAstropyReads) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " with delimiter '" + c.delimiter + "'");
        std::vector<EcsvField> fields;
        size_t recordEnd = 12345;
        const EcsvRecordStatus status = splitEcsvRecord(c.text, c.delimiter, fields, recordEnd);
        ASSERT_EQ(status, c.status);
        if (status == EcsvRecordStatus::Read) {
            EXPECT_EQ(valuesOf(fields), c.fields);
        }
        if (status != EcsvRecordStatus::TextAfterQuote) {
            EXPECT_EQ(recordEnd, c.recordEnd == kEnd ? c.text.size() : c.recordEnd);
        }
    }
}

TEST(EcsvRecords, PassOverBlankAndCommentLinesAndCountLines) {
    const std::string text = "\n# a comment\n  \t\na b\r\n  # another\n\"c\nd\" e\nf g";
    EcsvScan scan{text, ' ', 0, 1};
    std::vector<EcsvField> fields;
    uint64_t line = 0;
    ASSERT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::Read);
    EXPECT_EQ(line, 4u);
    EXPECT_EQ(valuesOf(fields), (std::vector<FieldValue>{"a", "b"}));
    ASSERT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::Read);
    EXPECT_EQ(line, 6u);
    EXPECT_EQ(valuesOf(fields), (std::vector<FieldValue>{"c\nd", "e"}));
    ASSERT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::Read);
    EXPECT_EQ(line, 8u);
    EXPECT_EQ(valuesOf(fields), (std::vector<FieldValue>{"f", "g"}));
    EXPECT_EQ(readEcsvRecord(scan, fields, line), EcsvRecordStatus::End);

    // A problem keeps the line the record starts on.
    const std::string unclosed = "a b\n\n\"c d\ne f\n";
    EcsvScan badScan{unclosed, ' ', 0, 1};
    ASSERT_EQ(readEcsvRecord(badScan, fields, line), EcsvRecordStatus::Read);
    EXPECT_EQ(readEcsvRecord(badScan, fields, line), EcsvRecordStatus::UnclosedQuote);
    EXPECT_EQ(line, 3u);
    EXPECT_EQ(ecsvRecordProblem(EcsvRecordStatus::UnclosedQuote), "a quoted field that is never closed");

    EXPECT_TRUE(isEcsvSkippedLine(""));
    EXPECT_TRUE(isEcsvSkippedLine(" \t\r"));
    EXPECT_TRUE(isEcsvSkippedLine("  #v0 nan"));
    EXPECT_FALSE(isEcsvSkippedLine("v#0 nan"));
    EXPECT_FALSE(isEcsvSkippedLine("\"\""));
}

// --- headers --------------------------------------------------------------------------------

struct ExpectedColumn {
    std::string name, datatype, unit, description;
};

struct HeaderCase {
    std::string what;
    std::string text;
    // When read:
    std::vector<ExpectedColumn> columns;
    char delimiter;
    bool hasMeta;
    uint64_t dataLine;
    std::string dataFrom;  // the text from dataStart on
    // When refused (columns empty):
    std::string problem;
};

const std::string kTwoColumns =
    "# %ECSV 1.0\n"
    "# ---\n"
    "# datatype:\n"
    "# - {name: ra, unit: deg, datatype: float64}\n"
    "# - {name: dec, datatype: float64}\n";

const HeaderCase kHeaders[] = {
    {"astropy's plain form",
     kTwoColumns + "# schema: astropy-2.0\nra dec\n1 2\n3 4\n",
     {{"ra", "float64", "deg", ""}, {"dec", "float64", "", ""}}, ' ', false, 8, "1 2\n3 4\n", ""},
    {"comma-delimited",
     kTwoColumns + "# delimiter: ','\n# schema: astropy-2.0\nra,dec\n1,2\n",
     {{"ra", "float64", "deg", ""}, {"dec", "float64", "", ""}}, ',', false, 9, "1,2\n", ""},
    {"a space declared, double-quoted",
     kTwoColumns + "# delimiter: \" \"\nra dec\n",
     {{"ra", "float64", "deg", ""}, {"dec", "float64", "", ""}}, ' ', false, 8, "", ""},
    {"CR LF line ends and a byte-order mark",
     "\xEF\xBB\xBF# %ECSV 1.0\r\n# ---\r\n# datatype:\r\n# - {name: ra, datatype: float64}\r\nra\r\n5\r\n",
     {{"ra", "float64", "", ""}}, ' ', false, 6, "5\r\n", ""},
    {"blank lines before the header",
     "\n  \n# %ECSV 1.0\n# ---\n# datatype:\n# - {name: ra, datatype: float64}\nra\n5\n",
     {{"ra", "float64", "", ""}}, ' ', false, 8, "5\n", ""},
    {"version 0.9 and a blank line before the names",
     "# %ECSV 0.9\n# ---\n# datatype:\n# - {name: a, datatype: int64}\n\na\n1\n",
     {{"a", "int64", "", ""}}, ' ', false, 7, "1\n", ""},
    {"names astropy quotes, and escapes of non-ASCII names",
     "# %ECSV 1.0\n# ---\n# datatype:\n"
     "# - {name: my name, datatype: string}\n"
     "# - {name: '123', datatype: float64}\n"
     "# - {name: 'null', datatype: string}\n"
     "# - {name: 'a:b', datatype: string}\n"
     "# - {name: it's, datatype: string}\n"
     "# - {name: q\"x, datatype: float64}\n"
     "# - {name: \"tab\\tx\", datatype: string}\n"
     "# - {name: '{a}', datatype: string}\n"
     "# - {name: \"\\xFC\", datatype: float64}\n"
     "# - {name: \"\\u015Dtar\", datatype: bool}\n"
     "# - {name: \"\\U0001F600\", datatype: float64}\n"
     "# schema: astropy-2.0\n"
     "\"my name\" 123 null a:b it's \"q\"\"x\" tab\tx {a} ü ŝtar 😀\n",
     {{"my name", "string", "", ""}, {"123", "float64", "", ""}, {"null", "string", "", ""},
      {"a:b", "string", "", ""}, {"it's", "string", "", ""}, {"q\"x", "float64", "", ""},
      {"tab\tx", "string", "", ""}, {"{a}", "string", "", ""}, {"ü", "float64", "", ""},
      {"ŝtar", "bool", "", ""}, {"😀", "float64", "", ""}},
     ' ', false, 17, "", ""},
    {"descriptions folded over lines: plain, single-quoted, double-quoted with an escaped break",
     "# %ECSV 1.0\n# ---\n# datatype:\n"
     "# - {name: x, datatype: float64, description: plain words plain words plain words plain words plain\n"
     "#     words plain}\n"
     "# - {name: y, datatype: float64, description: 'plain words ''quoted'' plain words, plain\n"
     "#     words '}\n"
     "# - {name: z, datatype: float64, description: \"n\\xF6n ascii w\\xF6rds\\\n"
     "#     \\ n\\xF6n\"}\n"
     "# - {name: w, unit: erg / (cm2 s), datatype: float64, description: '', format: '{:.3f}'}\n"
     "x y z w\n",
     {{"x", "float64", "", "plain words plain words plain words plain words plain words plain"},
      {"y", "float64", "", "plain words 'quoted' plain words, plain words "},
      {"z", "float64", "", "nön ascii wörds nön"},
      {"w", "float64", "erg / (cm2 s)", ""}},
     ' ', false, 12, "", ""},
    {"a column in block style with its meta, and the table's meta with tags, anchors and aliases",
     "# %ECSV 1.0\n# ---\n# datatype:\n"
     "# - {name: id, datatype: string}\n"
     "# - {name: c.ra, unit: deg, datatype: float64}\n"
     "# - name: mag\n"
     "#   unit: mag\n"
     "#   datatype: float64\n"
     "#   description: 'A long description, with \"quotes\", a colon: and a\n"
     "#     # sign'\n"
     "#   meta:\n"
     "#     nested:\n"
     "#       x: [1, 2]\n"
     "#     ucd: phot.mag;em.opt.V\n"
     "# - {name: flag, datatype: uint8}\n"
     "# meta: !!omap\n"
     "# - nested:\n"
     "#     c: {d: 'multi\n"
     "# \n"
     "#         line'}\n"
     "# - __serialized_columns__:\n"
     "#     c:\n"
     "#       dec: !astropy.table.SerializedColumn\n"
     "#         unit: &id001 !astropy.units.Unit {unit: deg}\n"
     "#       ra: !astropy.table.SerializedColumn\n"
     "#         unit: *id001\n"
     "#         - [ this would not read, { as YAML\n"
     "# schema: astropy-2.0\n"
     "id c.ra mag flag\n"
     "m45 56.75 2.87 1\n",
     {{"id", "string", "", ""}, {"c.ra", "float64", "deg", ""},
      {"mag", "float64", "mag", "A long description, with \"quotes\", a colon: and a # sign"},
      {"flag", "uint8", "", ""}},
     ' ', true, 30, "m45 56.75 2.87 1\n", ""},
    {"the datatype list as a flow sequence and entries as block mappings under a dash",
     "# %ECSV 1.0\n# ---\n# datatype: [{name: a, datatype: int64}, {name: b,\n#   datatype: string}]\n"
     "# meta:\n#   k: v\na b\n",
     {{"a", "int64", "", ""}, {"b", "string", "", ""}}, ' ', true, 8, "", ""},
    {"block mappings under a bare dash, indented sequence",
     "# %ECSV 1.0\n# ---\n# datatype:\n#   -\n#     name: a  # a comment\n#     datatype: int64\n"
     "#   - name: b\n#     datatype: float32\n# ...\na b\n",
     {{"a", "int64", "", ""}, {"b", "float32", "", ""}}, ' ', false, 11, "", ""},

    // Refused, each with its line.
    {"no ECSV", "ra,dec\n1,2\n", {}, ' ', false, 0, "", "line 1: not an ECSV table: it does not start with \"# %ECSV 1.0\""},
    {"empty", "", {}, ' ', false, 0, "", "line 1: not an ECSV table: it does not start with \"# %ECSV 1.0\""},
    {"a comment that is no version", "# hello\n# ---\na\n", {}, ' ', false, 0, "",
     "line 1: not an ECSV table: it does not start with \"# %ECSV 1.0\""},
    {"a later version", "# %ECSV 2.0\n# ---\n", {}, ' ', false, 0, "", "line 1: ECSV version 2.0 is not read (0.9 and 1.x are)"},
    {"no ---", "# %ECSV 1.0\n# datatype:\n", {}, ' ', false, 0, "", "line 2: \"# ---\" must follow \"# %ECSV 1.0\""},
    {"no datatype", "# %ECSV 1.0\n# ---\n# schema: astropy-2.0\na\n", {}, ' ', false, 0, "",
     "line 2: the header has no datatype list"},
    {"datatype not a list", "# %ECSV 1.0\n# ---\n# datatype: float64\na\n", {}, ' ', false, 0, "",
     "line 3: datatype must be a list with one entry per column"},
    {"an entry without a name", "# %ECSV 1.0\n# ---\n# datatype:\n# - {datatype: float64}\na\n", {}, ' ', false, 0, "",
     "line 4: an entry of datatype without a name"},
    {"an entry without a datatype", kTwoColumns + "# - {name: x}\nra dec x\n", {}, ' ', false, 0, "",
     "line 6: column \"x\" has no datatype"},
    {"two columns of one name", kTwoColumns + "# - {name: ra, datatype: float64}\nra dec ra\n", {}, ' ', false, 0, "",
     "line 6: two columns are named \"ra\""},
    {"another delimiter", kTwoColumns + "# delimiter: '|'\nra|dec\n", {}, ' ', false, 0, "",
     "line 6: the delimiter must be a space or a comma, not \"|\""},
    {"fewer names", kTwoColumns + "ra\n1\n", {}, ' ', false, 0, "",
     "line 6: the line of column names has 1 names where the header's datatype list has 2"},
    {"another name", kTwoColumns + "ra decl\n1 2\n", {}, ' ', false, 0, "",
     "line 6: column 2 is named \"decl\" in the line of names but \"dec\" in the header"},
    {"no line of names", kTwoColumns + "# schema: astropy-2.0\n\n", {}, ' ', false, 0, "",
     "line 6: the header is followed by no line of column names"},
    {"a quote never closed in the names", kTwoColumns + "\"ra dec\n", {}, ' ', false, 0, "",
     "line 6: a quoted field that is never closed"},
    {"a flow mapping never closed", "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: ra, datatype: float64,\nra\n",
     {}, ' ', false, 0, "", "line 4: YAML: a flow collection is never closed"},
    {"a flow mapping running into the next key", "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: ra, datatype: float64\n# schema: x\nra\n",
     {}, ' ', false, 0, "", "line 5: YAML: expected \",\" or \"}\" in a flow collection, not \":\""},
    {"unexpected indentation", kTwoColumns + "#    schema: x\nra dec\n", {}, ' ', false, 0, "",
     "line 6: YAML: unexpected indentation"},
    {"a line that is no key", kTwoColumns + "# just words\nra dec\n", {}, ' ', false, 0, "",
     "line 6: YAML: expected a key: just words"},
    {"an unknown escape", "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: \"a\\qb\", datatype: int64}\na\n", {}, ' ', false, 0,
     "", "line 4: YAML: unknown escape \\q in a double-quoted scalar"},
    {"a block scalar", "# %ECSV 1.0\n# ---\n# datatype:\n# - name: |\n#     a\n", {}, ' ', false, 0, "",
     "line 4: YAML: \"|\" cannot start a plain scalar here"},
};

TEST(EcsvHeader, ReadsTheFormsAstropyWrites) {
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.what);
        EcsvProblem problem;
        const std::optional<EcsvHeader> header = readEcsvHeader(c.text, problem);
        if (c.columns.empty()) {
            EXPECT_FALSE(header.has_value());
            EXPECT_EQ(ecsvProblemMessage(problem), c.problem);
            continue;
        }
        ASSERT_TRUE(header.has_value()) << ecsvProblemMessage(problem);
        ASSERT_EQ(header->columns.size(), c.columns.size());
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(header->columns[i].name, c.columns[i].name);
            EXPECT_EQ(header->columns[i].datatype, c.columns[i].datatype);
            EXPECT_EQ(header->columns[i].unit, c.columns[i].unit);
            EXPECT_EQ(header->columns[i].description, c.columns[i].description);
        }
        EXPECT_EQ(header->delimiter, c.delimiter);
        EXPECT_EQ(header->hasMeta, c.hasMeta);
        EXPECT_EQ(header->dataLine, c.dataLine);
        EXPECT_EQ(header->namesLine + 1, c.dataLine);
        EXPECT_EQ(std::string_view(c.text).substr(header->dataStart), c.dataFrom);
    }
}

TEST(EcsvHeader, KeepsVersionSchemaFormatAndSubtype) {
    const std::string text =
        "# %ECSV 1.0\n# ---\n# datatype:\n"
        "# - {name: lbl, datatype: string, format: '%5s', description: 'It''s \"quoted\": with # and, commas'}\n"
        "# - {name: arr, datatype: string, subtype: 'int64[2]'}\n"
        "# schema: astropy-2.0\nlbl arr\n";
    EcsvProblem problem;
    const std::optional<EcsvHeader> header = readEcsvHeader(text, problem);
    ASSERT_TRUE(header.has_value()) << ecsvProblemMessage(problem);
    EXPECT_EQ(header->version, "1.0");
    EXPECT_EQ(header->schema, "astropy-2.0");
    EXPECT_EQ(header->columns[0].format, "%5s");
    EXPECT_EQ(header->columns[0].description, "It's \"quoted\": with # and, commas");
    EXPECT_EQ(header->columns[1].subtype, "int64[2]");
    EXPECT_EQ(header->dataStart, text.size());
}

TEST(EcsvHeader, TellsEcsvFromOtherText) {
    EXPECT_TRUE(startsAsEcsv("# %ECSV 1.0\n"));
    EXPECT_TRUE(startsAsEcsv("\xEF\xBB\xBF# %ECSV 1.0\n"));
    EXPECT_TRUE(startsAsEcsv("  # %ECSV 0.9"));
    EXPECT_TRUE(startsAsEcsv("\r\n\n # %ECSV 1.0\n"));
    EXPECT_FALSE(startsAsEcsv("ra,dec\n"));
    EXPECT_FALSE(startsAsEcsv("# comment\n# %ECSV 1.0\n"));
    EXPECT_FALSE(startsAsEcsv(""));
}

// --- the YAML subset on its own -------------------------------------------------------------

std::vector<YamlLine> yamlLines(std::initializer_list<std::string_view> texts) {
    std::vector<YamlLine> lines;
    uint64_t fileLine = 1;
    for (std::string_view text : texts) lines.push_back({text, fileLine++});
    return lines;
}

TEST(EcsvYaml, ReadsNestedCollectionsAndScalars) {
    const std::vector<YamlLine> lines = yamlLines({
        "top: plain value  # comment",
        "flow: {a: [1, 'two', \"th\\u0072ee\"], b: {c: d}, e: }",
        "seq:",
        "- x",
        "- - nested",
        "  - list",
        "- key: value",
        "  other: 'it''s'",
        "empty:",
        "skipped: &anchor !tag",
        "  - [ whatever {",
        "quoted \"key\": \"a\\tb\\x41\\\\\"",
        "'single key': ~",
    });
    const std::string_view skipped[] = {"skipped"};
    YamlProblem problem;
    const std::optional<YamlNode> root = readYamlBlockMapping(lines, skipped, problem);
    ASSERT_TRUE(root.has_value()) << problem.fileLine << ": " << problem.reason;
    EXPECT_EQ(root->keys, (std::vector<std::string>{"top", "flow", "seq", "empty", "skipped", "quoted \"key\"", "single key"}));
    EXPECT_EQ(yamlValue(*root, "top")->scalar, "plain value");
    const YamlNode& flow = *yamlValue(*root, "flow");
    ASSERT_EQ(flow.kind, YamlNode::Kind::Mapping);
    const YamlNode& a = *yamlValue(flow, "a");
    ASSERT_EQ(a.items.size(), 3u);
    EXPECT_EQ(a.items[1].scalar, "two");
    EXPECT_EQ(a.items[2].scalar, "three");
    EXPECT_EQ(yamlValue(*yamlValue(flow, "b"), "c")->scalar, "d");
    EXPECT_EQ(yamlValue(flow, "e")->scalar, "");
    const YamlNode& seq = *yamlValue(*root, "seq");
    ASSERT_EQ(seq.kind, YamlNode::Kind::Sequence);
    ASSERT_EQ(seq.items.size(), 3u);
    EXPECT_EQ(seq.items[0].scalar, "x");
    ASSERT_EQ(seq.items[1].kind, YamlNode::Kind::Sequence);
    EXPECT_EQ(seq.items[1].items[1].scalar, "list");
    EXPECT_EQ(yamlValue(seq.items[2], "other")->scalar, "it's");
    EXPECT_EQ(seq.items[2].fileLine, 7u);
    EXPECT_EQ(yamlValue(*root, "empty")->kind, YamlNode::Kind::Scalar);
    EXPECT_EQ(yamlValue(*root, "quoted \"key\"")->scalar, "a\tbA\\");
    EXPECT_EQ(yamlValue(*root, "single key")->scalar, "~");  // kept as written
}

TEST(EcsvYaml, RefusesCollectionsNestedTooDeep) {
    // Nesting is bounded, so that no header can exhaust the stack.
    const std::string_view skipped[] = {"meta"};
    for (const size_t depth : {63u, 64u, 100000u}) {
        const std::string text = "a: " + std::string(depth, '[') + std::string(depth, ']');
        const std::vector<YamlLine> lines = yamlLines({text});
        YamlProblem problem;
        const std::optional<YamlNode> root = readYamlBlockMapping(lines, skipped, problem);
        // The root mapping is one level.
        if (depth < 64) {
            EXPECT_TRUE(root.has_value()) << problem.reason;
        } else {
            EXPECT_FALSE(root.has_value());
            EXPECT_EQ(problem.reason, "collections nested more than 64 deep");
        }
    }
    std::string deepSequence;
    for (size_t i = 0; i < 100000; ++i) deepSequence += "- ";
    deepSequence += "x";
    const std::vector<YamlLine> lines = yamlLines({"a:", deepSequence});
    YamlProblem problem;
    EXPECT_FALSE(readYamlBlockMapping(lines, skipped, problem).has_value());
    EXPECT_EQ(problem.reason, "collections nested more than 64 deep");
}

}  // namespace
