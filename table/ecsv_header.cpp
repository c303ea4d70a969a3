// Reading the header of an ECSV table: the version line, the YAML block and the line of names.
#include "table/ecsv_header.h"

#include <algorithm>

#include "table/ecsv_records.h"
#include "table/ecsv_yaml.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The version of a "%ECSV 1.0" line ("1.0"), or nothing when the line is not one.
std::optional<std::string_view> ecsvVersion(std::string_view line) {
    constexpr std::string_view kTag = "%ECSV ";
    if (line.substr(0, kTag.size()) != kTag) return std::nullopt;
    const std::string_view version = line.substr(kTag.size());
    // MAJOR.MINOR, optionally .BUGFIX
    size_t i = 0, groups = 0;
    for (;;) {
        const size_t from = i;
        while (i < version.size() && isDigit(version[i])) ++i;
        if (i == from) return std::nullopt;
        ++groups;
        if (i == version.size()) break;
        if (version[i] != '.' || groups == 3) return std::nullopt;
        ++i;
    }
    if (groups < 2) return std::nullopt;
    return version;
}

const std::string* scalarOf(const YamlNode& mapping, std::string_view key) {
    const YamlNode* value = yamlValue(mapping, key);
    return value && value->kind == YamlNode::Kind::Scalar ? &value->scalar : nullptr;
}

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

std::string ecsvProblemMessage(const EcsvProblem& problem) {
    return "line " + std::to_string(problem.line) + ": " + problem.reason;
}

bool startsAsEcsv(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    return text.substr(0, 7) == "# %ECSV";
}

std::optional<EcsvHeader> readEcsvHeader(std::string_view text, EcsvProblem& problem) {
    auto refused = [&](uint64_t line, std::string reason) {
        problem.line = line;
        problem.reason = std::move(reason);
        return std::nullopt;
    };
    size_t at = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    uint64_t lineNumber = 1;

    // The header's lines, each without its '#' and trailing blanks; lines with nothing after
    // the '#' are dropped, as astropy drops them.
    std::vector<YamlLine> lines;
    while (at < text.size()) {
        const size_t lineEnd = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, lineEnd - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            if (line[first] != '#') break;
            std::string_view content = line.substr(first + 1);
            while (!content.empty() && isBlank(content.back())) content.remove_suffix(1);
            if (content.find_first_not_of(" \t") != std::string_view::npos) lines.push_back(YamlLine{content, lineNumber});
        }
        at = std::min(lineEnd + 1, text.size());
        ++lineNumber;
    }
    if (lines.empty() || !ecsvVersion(trimmed(lines[0].text)))
        return refused(lines.empty() ? 1 : lines[0].fileLine, "not an ECSV table: it does not start with \"# %ECSV 1.0\"");

    // The indentation every header line shares is no part of the YAML (astropy writes "# ").
    size_t shared = std::string_view::npos;
    for (const YamlLine& line : lines) shared = std::min(shared, line.text.find_first_not_of(' '));
    for (YamlLine& line : lines) line.text.remove_prefix(shared);

    EcsvHeader header;
    header.version = *ecsvVersion(trimmed(lines[0].text));
    if (!(header.version == "0.9" || header.version.substr(0, 2) == "1."))
        return refused(lines[0].fileLine, "ECSV version " + header.version + " is not read (0.9 and 1.x are)");
    if (lines.size() < 2 || trimmed(lines[1].text) != "---")
        return refused(lines.size() < 2 ? lines[0].fileLine + 1 : lines[1].fileLine,
                       "\"# ---\" must follow \"# %ECSV " + header.version + "\"");

    YamlProblem yamlProblem;
    constexpr std::string_view kPassedOver[] = {"meta"};
    const std::optional<YamlNode> root =
        readYamlBlockMapping(std::span(lines).subspan(2), kPassedOver, yamlProblem);
    if (!root) return refused(yamlProblem.fileLine, "YAML: " + yamlProblem.reason);

    const YamlNode* datatype = yamlValue(*root, "datatype");
    if (!datatype) return refused(lines[1].fileLine, "the header has no datatype list");
    if (datatype->kind != YamlNode::Kind::Sequence)
        return refused(datatype->fileLine, "datatype must be a list with one entry per column");
    for (const YamlNode& entry : datatype->items) {
        if (entry.kind != YamlNode::Kind::Mapping)
            return refused(entry.fileLine, "an entry of datatype that is not a mapping");
        EcsvColumn column;
        const std::string* name = scalarOf(entry, "name");
        if (!name) return refused(entry.fileLine, "an entry of datatype without a name");
        column.name = *name;
        const std::string* type = scalarOf(entry, "datatype");
        if (!type || type->empty()) return refused(entry.fileLine, "column " + quotedName(*name) + " has no datatype");
        column.datatype = *type;
        const std::pair<std::string_view, std::string*> keptKeys[] = {
            {"unit", &column.unit}, {"description", &column.description}, {"format", &column.format},
            {"subtype", &column.subtype}};
        for (const auto& [key, field] : keptKeys)
            if (const std::string* value = scalarOf(entry, key)) *field = *value;
        for (const EcsvColumn& earlier : header.columns)
            if (earlier.name == column.name)
                return refused(entry.fileLine, "two columns are named " + quotedName(column.name));
        header.columns.push_back(std::move(column));
    }
    if (const YamlNode* delimiter = yamlValue(*root, "delimiter")) {
        if (delimiter->kind != YamlNode::Kind::Scalar || (delimiter->scalar != " " && delimiter->scalar != ","))
            return refused(delimiter->fileLine, "the delimiter must be a space or a comma, not " +
                                                    (delimiter->kind == YamlNode::Kind::Scalar ? quotedName(delimiter->scalar)
                                                                                               : std::string("a collection")));
        header.delimiter = delimiter->scalar[0];
    }
    if (const std::string* schema = scalarOf(*root, "schema")) header.schema = *schema;
    header.hasMeta = yamlValue(*root, "meta") != nullptr;

    // The line of names, split as the data is.
    EcsvScan scan{text, header.delimiter, at, lineNumber};
    std::vector<EcsvField> fields;
    uint64_t namesLine = lineNumber;
    const EcsvRecordStatus status = readEcsvRecord(scan, fields, namesLine);
    if (status == EcsvRecordStatus::End)
        return refused(lines.back().fileLine, "the header is followed by no line of column names");
    if (status != EcsvRecordStatus::Read) return refused(namesLine, std::string(ecsvRecordProblem(status)));
    if (fields.size() != header.columns.size())
        return refused(namesLine, "the line of column names has " + std::to_string(fields.size()) +
                                      " names where the header's datatype list has " +
                                      std::to_string(header.columns.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = ecsvFieldValue(fields[i]);
        if (name != header.columns[i].name)
            return refused(namesLine, "column " + std::to_string(i + 1) + " is named " + quotedName(name) +
                                          " in the line of names but " + quotedName(header.columns[i].name) +
                                          " in the header");
    }
    header.namesLine = namesLine;
    header.dataStart = scan.at;
    header.dataLine = scan.line;
    return header;
}
