// The records of an ECSV table's data, split as astropy reads them: the declared delimiter,
// fields quoted with '"' (doubled inside), nulls, blank and comment lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One field of a record. Its value is raw, with a doubled quote made single when quoted;
// blanks (spaces and tabs) around a value are never part of it, quoted or not, as astropy
// reads it. A field whose value is empty is a null: astropy writes a masked value as an empty
// field in comma-delimited tables and as "" in space-delimited ones, and writes an empty
// string the same way, so the two cannot be told apart.
struct EcsvField {
    std::string_view raw;
    bool quoted = false;
};

inline bool isEcsvNull(const EcsvField& field) { return field.raw.empty(); }
void appendEcsvFieldValue(std::string& out, const EcsvField& field);
std::string ecsvFieldValue(const EcsvField& field);

enum class EcsvRecordStatus : uint8_t {
    Read,           // a record was read
    End,            // no record left
    UnclosedQuote,  // a quoted field runs to the end of the text
    TextAfterQuote  // a closing quote is followed by something other than blanks and a delimiter
};

// What is wrong with a record of that status, for a message ("a quoted field that is never
// closed").
std::string_view ecsvRecordProblem(EcsvRecordStatus status);

// Splits the record that starts at the beginning of text into fields (cleared first) and sets
// recordEnd to where the next one starts: after its LF, or at the end of the text. The
// delimiter is ' ' or ','. As astropy's reader does: blanks around the record are ignored;
// with ' ', a run of spaces is one delimiter; with ',', spaces after a comma are passed over;
// '"' opens a quoted field only at a field's start (inside a field it is plain text), and a
// quoted field may hold delimiters, doubled quotes and line breaks (kept as written, the
// record then spans lines). A lone CR before the LF belongs to the line end. A tab is no
// delimiter but is trimmed from around a value. The text "a" has one field; a record of
// nothing but blanks has none. A reader that holds only part of the table may see
// UnclosedQuote where the record goes on past the text it holds: with more text, it splits
// the record again.
EcsvRecordStatus splitEcsvRecord(std::string_view text, char delimiter, std::vector<EcsvField>& fields,
                                 size_t& recordEnd);

// Whether a line (without its line end) is no record: blank, or a comment, its first non-blank
// character '#', as astropy passes over both in an ECSV table's data.
bool isEcsvSkippedLine(std::string_view line);

// A cursor over the records of an ECSV table's data.
struct EcsvScan {
    std::string_view text;
    char delimiter = ' ';
    size_t at = 0;      // where the next line starts
    uint64_t line = 1;  // its line number
};

// Reads the next record, passing over skipped lines, into fields and sets recordLine to the
// line it starts on; the cursor moves past it. On a problem, recordLine is still set.
EcsvRecordStatus readEcsvRecord(EcsvScan& scan, std::vector<EcsvField>& fields, uint64_t& recordLine);
