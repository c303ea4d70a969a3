// The header of an ECSV table as astropy writes it: "# %ECSV 1.0", the YAML block of the
// columns (names, datatypes, units, ...), the delimiter, and the line of column names, after
// which the data starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A column as the header's datatype list describes it. Other keys of an entry (meta) are
// passed over.
struct EcsvColumn {
    std::string name;
    std::string datatype;     // as written: bool, int8 ... uint64, float16 ... float128, string, or another
    std::string unit;         // the rest empty when not given
    std::string description;
    std::string format;
    std::string subtype;      // for string columns holding JSON: "json", "int64[2]", ...
};

struct EcsvHeader {
    std::string version;              // "1.0"
    std::vector<EcsvColumn> columns;  // in the order of the data's fields
    char delimiter = ' ';             // ' ' unless the header declares ','
    std::string schema;               // "astropy-2.0", or empty
    bool hasMeta = false;             // the table's meta, which is passed over unread
    uint64_t namesLine = 0;           // the line of column names
    size_t dataStart = 0;             // the byte offset in the text of the line after it
    uint64_t dataLine = 0;            // and its line number (lines count from 1)
};

// A problem of the header: "line N: reason".
struct EcsvProblem {
    uint64_t line = 0;
    std::string reason;
};
std::string ecsvProblemMessage(const EcsvProblem& problem);

// Whether a text opens as ECSV does: its first line that is not blank, after an optional UTF-8
// byte-order mark and blanks, starts with "# %ECSV".
bool startsAsEcsv(std::string_view text);

// Reads the header of an ECSV table from the start of its text (a UTF-8 byte-order mark is
// passed over; offsets count it). The header is the run of lines whose first non-blank
// character is '#', blank lines before and among them passed over as astropy does; each loses its '#'
// and the indentation all of them share (astropy writes "# "). The first must be
// "%ECSV MAJOR.MINOR" with version 0.9 or 1.x, the next "---", then a YAML block mapping
// (table/ecsv_yaml.h) with:
//   datatype:  required, a sequence with one entry per column, each a mapping (in flow style,
//              "- {name: ra, unit: deg, datatype: float64}", or in block style) with a name and
//              a datatype; unit, description, format and subtype are kept, meta is passed over;
//              names are unique.
//   delimiter: ' ' or ',' (space when absent).
//   schema:    kept when a scalar.
//   meta:      passed over unread, whatever it holds (also a column's meta in its entry);
//              any other key is read as YAML and ignored.
// Then the first line that is neither blank nor a comment holds the column names, split as a
// data record (table/ecsv_records.h), which must be exactly the names of the datatype list,
// in order. The data starts on the line after it (dataStart is the text's size when there is
// none). The header, or the first problem with its line.
std::optional<EcsvHeader> readEcsvHeader(std::string_view text, EcsvProblem& problem);
