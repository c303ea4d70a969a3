// Writing tables as tab-separated text, RFC 4180 CSV, ECSV 1.0 and VOTable 1.4 TABLEDATA.
#include "table/table_output.h"

#include <cstdint>

#include "present/xml_text.h"
#include "table/utf8.h"

namespace {

constexpr size_t kChunkBytes = 1 << 16;
constexpr size_t npos = std::string_view::npos;

// A set of bytes looked up in one step. std::string_view::find_first_of calls memchr over the set
// for every byte of the value, which the checks of every value of a long list feel.
struct ByteSet {
    bool has[256] = {};
};

constexpr ByteSet byteSetOf(std::string_view bytes) {
    ByteSet set;
    for (char c : bytes) set.has[static_cast<unsigned char>(c)] = true;
    return set;
}

size_t findAnyOf(std::string_view value, const ByteSet& set) {
    for (size_t i = 0; i < value.size(); ++i)
        if (set.has[static_cast<unsigned char>(value[i])]) return i;
    return npos;
}

constexpr ByteSet kTsvUnfit = byteSetOf("\t\r\n");
constexpr ByteSet kCsvQuoted = byteSetOf(",\"\r\n");
constexpr ByteSet kEcsvQuoted = byteSetOf(" \t\"");
constexpr ByteSet kXmlEscaped = byteSetOf("&<>\"\r");

// U+0085, U+2028 and U+2029, which Python's line splitting (and so astropy's) takes for line ends.
bool isLineSeparator(char32_t c) { return c == 0x85 || c == 0x2028 || c == 0x2029; }

// The bytes into the writer's file, or its stream.
void writeBytes(TableWriter& table, std::string_view bytes) {
    if (table.failed || bytes.empty()) return;
    if (table.file != nullptr) table.failed = !writeOutputBytes(*table.file, bytes);
    else if (std::fwrite(bytes.data(), 1, bytes.size(), table.out) != bytes.size()) table.failed = true;
}

void flushPending(TableWriter& table) {
    if (table.out == nullptr && table.file == nullptr) return;  // a writer that collects its rows keeps them
    writeBytes(table, table.pending);
    table.pending.clear();
}

void endLine(TableWriter& table) {
    if (table.crlf || table.format == TableFormat::Csv) table.pending += '\r';
    table.pending += '\n';
}

std::string_view cellOf(const RowCells& row, size_t i) {
    const uint32_t start = i == 0 ? 0 : row.ends[i - 1];
    return std::string_view(row.bytes).substr(start, row.ends[i] - start);
}

// ---- csv: a field is quoted when it holds a comma, a quote or a line break ----

// The value between quotes, each quote inside doubled: the quoting csv and ecsv share. Copied
// in runs up to and with each quote.
void appendQuoted(std::string& out, std::string_view value) {
    out += '"';
    for (size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
        out.append(value.data(), quote + 1);
        out += '"';
        value.remove_prefix(quote + 1);
    }
    out += value;
    out += '"';
}

bool standsAsIsInCsv(std::string_view value) { return findAnyOf(value, kCsvQuoted) == npos; }

void appendCsvField(std::string& out, std::string_view value) {
    if (standsAsIsInCsv(value)) out += value;
    else appendQuoted(out, value);
}

// ---- ecsv: space-separated, a field quoted when it is empty (a null) or holds a blank, a
// quote or begins a comment ----

bool standsAsIsInEcsv(std::string_view value) {
    return !value.empty() && findAnyOf(value, kEcsvQuoted) == npos && value[0] != '#';
}

void appendEcsvField(std::string& out, std::string_view value) {
    if (standsAsIsInEcsv(value)) out += value;
    else appendQuoted(out, value);
}

// ---- votable: the characters XML gives a meaning, and a CR, escaped ----

// The value escaped as appendXmlEscaped does, the runs between escaped characters copied whole.
void appendXmlCellText(std::string& out, std::string_view value) {
    for (size_t at; (at = findAnyOf(value, kXmlEscaped)) != npos;) {
        out.append(value.data(), at);
        appendXmlEscaped(out, value.substr(at, 1));
        value.remove_prefix(at + 1);
    }
    out += value;
}

// A YAML double-quoted scalar, which reads the same whatever the text holds.
void appendYamlString(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

std::string_view ecsvType(ValueType type) {
    switch (type) {
    case ValueType::Int32:
        return "int32";
    case ValueType::Float32:
        return "float32";
    case ValueType::Float64:
        return "float64";
    default:
        return "string";
    }
}

void startEcsv(TableWriter& table, const TableDescription& description) {
    std::string& out = table.pending;
    auto line = [&](std::string_view text) {
        out += text;
        endLine(table);
    };
    line("# %ECSV 1.0");
    line("# ---");
    line("# datatype:");
    for (const OutputColumn& c : table.columns) {
        out += "# - {name: ";
        appendYamlString(out, c.name);
        if (!c.unit.empty()) {
            out += ", unit: ";
            appendYamlString(out, c.unit);
        }
        out += ", datatype: ";
        out += ecsvType(c.type);
        if (!c.description.empty()) {
            out += ", description: ";
            appendYamlString(out, c.description);
        }
        out += '}';
        endLine(table);
    }
    line("# meta:");
    out += "#   description: ";
    appendYamlString(out, description.description);
    endLine(table);
    if (!description.credit.citation.empty()) {
        out += "#   citation: ";
        appendYamlString(out, description.credit.citation);
    } else {
        out += "#   catalogue: ";
        appendYamlString(out, description.credit.catalogueNote);
    }
    endLine(table);
    line("# schema: astropy-2.0");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) out += ' ';
        appendEcsvField(out, table.columns[i].name);
    }
    endLine(table);
}

// ---- votable ----

std::string_view votableType(const OutputColumn& c) {
    switch (c.type) {
    case ValueType::Int32:
        return "int";
    case ValueType::Float32:
        return "float";
    case ValueType::Float64:
        return "double";
    default:
        return c.asciiOnly ? "char" : "unicodeChar";
    }
}

void startVotable(TableWriter& table, const TableDescription& description) {
    std::string& out = table.pending;
    auto line = [&](std::string_view text) {
        out += text;
        endLine(table);
    };
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line("<VOTABLE version=\"1.4\" xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\"");
    line("  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    line("  xsi:schemaLocation=\"http://www.ivoa.net/xml/VOTable/v1.3 "
         "http://www.ivoa.net/xml/VOTable/VOTable-1.4.xsd\">");
    line("<RESOURCE type=\"results\">");
    const CatalogueCredit& credit = description.credit;
    out += "<DESCRIPTION>";
    appendXmlEscaped(out, credit.resourceDescription);
    if (!credit.citation.empty()) {
        out += " Please cite: ";
        appendXmlEscaped(out, credit.citation);
    }
    line("</DESCRIPTION>");
    out += credit.citation.empty() ? "<INFO name=\"catalogue\" value=\"" : "<INFO name=\"citation\" value=\"";
    appendXmlEscaped(out, credit.citation.empty() ? credit.catalogueNote : credit.citation);
    line("\"/>");
    for (const CoordinateSystem& system : description.systems) {
        out += "<COOSYS ID=\"";
        appendXmlEscaped(out, system.id);
        out += "\" system=\"ICRS\" epoch=\"";
        appendXmlEscaped(out, system.epoch);
        line("\"/>");
    }
    out += "<TABLE name=\"";
    appendXmlEscaped(out, description.name);
    line("\">");
    out += "<DESCRIPTION>";
    appendXmlEscaped(out, description.description);
    line("</DESCRIPTION>");
    for (const OutputColumn& c : table.columns) {
        out += "<FIELD name=\"";
        appendXmlEscaped(out, c.name);
        out += "\" datatype=\"";
        out += votableType(c);
        out += '"';
        if (c.type == ValueType::Text) out += " arraysize=\"*\"";
        if (!c.unit.empty()) {
            out += " unit=\"";
            appendXmlEscaped(out, c.unit);
            out += '"';
        }
        if (!c.ucd.empty()) {
            out += " ucd=\"";
            appendXmlEscaped(out, c.ucd);
            out += '"';
        }
        if (!c.coordinates.empty()) {
            out += " ref=\"";
            appendXmlEscaped(out, c.coordinates);
            out += '"';
        }
        out += '>';
        if (!c.description.empty()) {
            out += "<DESCRIPTION>";
            appendXmlEscaped(out, c.description);
            out += "</DESCRIPTION>";
        }
        line("</FIELD>");
    }
    line("<DATA><TABLEDATA>");
}

}  // namespace

std::optional<TableFormat> tableFormatNamed(std::wstring_view name) {
    if (name == L"tsv") return TableFormat::Tsv;
    if (name == L"csv") return TableFormat::Csv;
    if (name == L"ecsv") return TableFormat::Ecsv;
    if (name == L"votable") return TableFormat::Votable;
    return std::nullopt;
}

void clearRow(RowCells& row) {
    row.bytes.clear();
    row.ends.clear();
}

void appendCell(RowCells& row, std::string_view value) {
    row.bytes += value;
    endCell(row);
}

std::string_view unfitForFormat(std::string_view value, TableFormat format) {
    switch (format) {
    case TableFormat::Csv:
        return {};
    case TableFormat::Tsv:
        if (findAnyOf(value, kTsvUnfit) != npos)
            return "holds a tab or a line break, which tsv cannot carry (--format csv can)";
        return {};
    default:
        break;
    }
    for (size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x7F) {  // printable ASCII, the most of any value: fit for both
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (format == TableFormat::Ecsv) return "holds a line break, which ecsv cannot carry (--format csv can)";
        } else if (c < 0x20 && c != '\t') {
            return "holds a control character, which this format cannot carry (--format csv can)";
        } else if (c == 0x7F && format == TableFormat::Votable) {
            return "holds a control character, which this format cannot carry (--format csv can)";
        }
        // U+FFFE and U+FFFF are no XML characters.
        const Utf8Step step = decodeUtf8At(value, i);
        if (!step.valid || step.codePoint == 0xFFFE || step.codePoint == 0xFFFF)
            return "is not UTF-8 text, which this format needs (--format csv takes any bytes)";
        if (format == TableFormat::Ecsv && isLineSeparator(step.codePoint))
            return "holds U+0085, U+2028 or U+2029, which astropy reads as a line break in ecsv (--format csv can carry it)";
        i += step.length;
    }
    return {};
}

std::string_view unfitNameForFormat(std::string_view name, TableFormat format) {
    if (format == TableFormat::Tsv || format == TableFormat::Csv) return unfitForFormat(name, format);
    if (name.empty()) return "is empty, which this format cannot carry (--format csv can)";
    if (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t')
        return "has blanks around it, which this format cannot carry (--format csv can)";
    for (size_t i = 0; i < name.size();) {
        const Utf8Step step = decodeUtf8At(name, i);
        if (step.codePoint == 0x7F || (step.codePoint >= 0x80 && step.codePoint <= 0x9F) || isLineSeparator(step.codePoint))
            return "holds DEL, a C1 control or a line separator, which this format cannot carry in a name (--format csv can)";
        i += step.length;
    }
    return unfitForFormat(name, format);
}

TableWriter startTable(std::FILE* out, TableFormat format, bool crlf, std::vector<OutputColumn> columns,
                       const TableDescription& description) {
    TableWriter table{out, format, crlf, std::move(columns), {}, false};
    switch (format) {
    case TableFormat::Ecsv:
        startEcsv(table, description);
        break;
    case TableFormat::Votable:
        startVotable(table, description);
        break;
    default:
        for (size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) table.pending += format == TableFormat::Csv ? ',' : '\t';
            if (format == TableFormat::Csv) appendCsvField(table.pending, table.columns[i].name);
            else table.pending += table.columns[i].name;
        }
        endLine(table);
    }
    return table;
}

RowPieces rowPiecesOf(TableFormat format, bool crlf) {
    const bool twoByteEnd = crlf || format == TableFormat::Csv;
    switch (format) {
    case TableFormat::Tsv:
        return {"", "\t", "", "", "", twoByteEnd ? "\r\n" : "\n"};
    case TableFormat::Csv:
        return {"", ",", "", "", "", "\r\n"};
    case TableFormat::Ecsv:
        return {"", " ", "", "", "\"\"", twoByteEnd ? "\r\n" : "\n"};
    default:
        return {"<TR>", "", "<TD>", "</TD>", "<TD/>", twoByteEnd ? "</TR>\r\n" : "</TR>\n"};
    }
}

bool standsAsIs(std::string_view value, TableFormat format) {
    switch (format) {
    case TableFormat::Tsv:
        return true;
    case TableFormat::Csv:
        return standsAsIsInCsv(value);
    case TableFormat::Ecsv:
        return standsAsIsInEcsv(value);
    default:
        return findAnyOf(value, kXmlEscaped) == npos;
    }
}

void appendCellText(std::string& out, std::string_view value, TableFormat format) {
    switch (format) {
    case TableFormat::Tsv:
        out += value;
        return;
    case TableFormat::Csv:
        appendCsvField(out, value);
        return;
    case TableFormat::Ecsv:
        appendEcsvField(out, value);
        return;
    default:
        if (value.empty()) {
            out += "<TD/>";
            return;
        }
        out += "<TD>";
        appendXmlCellText(out, value);
        out += "</TD>";
    }
}

void writeRow(TableWriter& table, const RowCells& row) {
    std::string& out = table.pending;
    const RowPieces pieces = rowPiecesOf(table.format, table.crlf);
    out += pieces.rowStart;
    for (size_t i = 0; i < row.ends.size(); ++i) {
        if (i > 0) out += pieces.separator;
        appendCellText(out, cellOf(row, i), table.format);
    }
    out += pieces.rowEnd;
    writeFullChunk(table);
}

void writeFullChunk(TableWriter& table) {
    if (table.pending.size() >= kChunkBytes) flushPending(table);
}

bool finishTable(TableWriter& table) {
    if (table.format == TableFormat::Votable) {
        table.pending += "</TABLEDATA></DATA>";
        endLine(table);
        table.pending += "</TABLE>";
        endLine(table);
        table.pending += "</RESOURCE>";
        endLine(table);
        table.pending += "</VOTABLE>";
        endLine(table);
    }
    return flushRows(table);
}

bool flushRows(TableWriter& table) {
    flushPending(table);
    if (table.out != nullptr && std::fflush(table.out) != 0) table.failed = true;
    return !table.failed;
}

TableWriter collectingWriter(const TableWriter& like) {
    return TableWriter{nullptr, like.format, like.crlf, like.columns, {}, false};
}

void writeCollected(TableWriter& table, const TableWriter& collected) {
    flushPending(table);
    writeBytes(table, collected.pending);
}
