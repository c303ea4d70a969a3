// Splitting the data records of ECSV tables into fields, as astropy's reader does.
#include "table/ecsv_records.h"

#include <algorithm>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Whether a line ends at `at`: an LF, a CR before an LF or the end, or the end.
bool lineEndsAt(std::string_view text, size_t at) {
    return at >= text.size() || text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'));
}

// Where the line that ends at `at` is followed by the next.
size_t afterLineEnd(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    return text[at] == '\r' ? std::min(at + 2, text.size()) : at + 1;
}

}  // namespace

void appendEcsvFieldValue(std::string& out, const EcsvField& field) {
    if (!field.quoted) {
        out += field.raw;
        return;
    }
    for (size_t i = 0; i < field.raw.size(); ++i) {
        out += field.raw[i];
        if (field.raw[i] == '"') ++i;  // the second of a doubled quote
    }
}

std::string ecsvFieldValue(const EcsvField& field) {
    std::string value;
    appendEcsvFieldValue(value, field);
    return value;
}

std::string_view ecsvRecordProblem(EcsvRecordStatus status) {
    switch (status) {
        case EcsvRecordStatus::UnclosedQuote: return "a quoted field that is never closed";
        case EcsvRecordStatus::TextAfterQuote: return "text after the closing quote of a quoted field";
        default: return "";
    }
}

EcsvRecordStatus splitEcsvRecord(std::string_view text, char delimiter, std::vector<EcsvField>& fields,
                                 size_t& recordEnd) {
    fields.clear();
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (lineEndsAt(text, i)) {
        recordEnd = afterLineEnd(text, i);
        return EcsvRecordStatus::Read;
    }
    for (;;) {
        // At the start of a field, blanks passed over.
        EcsvField field;
        if (i < text.size() && text[i] == '"') {
            // Up to the quote that is not doubled; it may span lines.
            size_t from = i + 1;
            size_t quote;
            for (;;) {
                quote = text.find('"', from);
                if (quote == std::string_view::npos) {
                    recordEnd = text.size();
                    return EcsvRecordStatus::UnclosedQuote;
                }
                if (quote + 1 < text.size() && text[quote + 1] == '"') {
                    from = quote + 2;
                    continue;
                }
                break;
            }
            field.raw = trimmed(text.substr(i + 1, quote - i - 1));
            field.quoted = true;
            i = quote + 1;
            // Only blanks may stand between the closing quote and the delimiter or line end.
            const size_t afterQuote = i;
            while (i < text.size() && isBlank(text[i])) ++i;
            fields.push_back(field);
            if (lineEndsAt(text, i)) break;
            if (delimiter == ' ' ? i == afterQuote || text[afterQuote] != ' ' : text[i] != delimiter)
                return EcsvRecordStatus::TextAfterQuote;
            if (delimiter != ' ') ++i;
        } else {
            size_t end = i;
            while (!lineEndsAt(text, end) && text[end] != delimiter) ++end;
            field.raw = trimmed(text.substr(i, end - i));
            fields.push_back(field);
            i = end;
            if (lineEndsAt(text, i)) break;
            ++i;  // the delimiter
        }
        // Spaces after a delimiter belong to no field (with ' ', they are the same delimiter).
        while (i < text.size() && isBlank(text[i])) ++i;
        if (lineEndsAt(text, i)) {
            if (delimiter != ' ') fields.push_back(EcsvField{});  // "a," ends with an empty field
            break;
        }
    }
    recordEnd = afterLineEnd(text, i);
    return EcsvRecordStatus::Read;
}

bool isEcsvSkippedLine(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t\r");
    return first == std::string_view::npos || line[first] == '#';
}

EcsvRecordStatus readEcsvRecord(EcsvScan& scan, std::vector<EcsvField>& fields, uint64_t& recordLine) {
    const std::string_view t = scan.text;
    for (;;) {
        if (scan.at >= t.size()) {
            fields.clear();
            return EcsvRecordStatus::End;
        }
        const size_t lineEnd = std::min(t.find('\n', scan.at), t.size());
        if (!isEcsvSkippedLine(t.substr(scan.at, lineEnd - scan.at))) break;
        scan.at = std::min(lineEnd + 1, t.size());
        ++scan.line;
    }
    recordLine = scan.line;
    size_t recordEnd = 0;
    const EcsvRecordStatus status = splitEcsvRecord(t.substr(scan.at), scan.delimiter, fields, recordEnd);
    const std::string_view record = t.substr(scan.at, recordEnd);
    scan.line += static_cast<uint64_t>(std::count(record.begin(), record.end(), '\n'));
    scan.at += recordEnd;
    return status;
}
