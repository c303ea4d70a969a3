// Parsing of one record of the public Tycho-2 main catalogue.
#include "tools/tycho2_record.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "catalog/sky_cell.h"

namespace {

enum FieldNumber : size_t {
    TycField = 0,
    PflagField = 1,
    RAmdegField = 2,
    DEmdegField = 3,
    PmRAField = 4,
    PmDEField = 5,
    BTmagField = 17,
    VTmagField = 19,
    HipField = 23,
    RAdegField = 24,
    DEdegField = 25,
};

std::string_view fieldText(std::string_view line, size_t field) {
    const Tycho2Field& f = kTycho2Fields[field];
    return line.substr(f.firstColumn - 1, f.lastColumn - f.firstColumn + 1);
}

bool fail(std::string& error, std::string_view label, const std::string& reason) {
    error = "field " + std::string(label) + ": " + reason;
    return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string_view trimLeadingBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The binary32 nearest to a decimal text already checked by parseFixedDecimal. from_chars is
// correctly rounded, so no double rounding through double. A "-0.0" becomes +0, the binary32
// of the value zero.
bool nearestFloat(std::string_view text, int decimals, float& value, std::string& error) {
    int64_t scaled;
    if (!parseFixedDecimal(text, decimals, scaled, error)) return false;
    std::string_view number = trimLeadingBlanks(text);
    float parsed;
    std::from_chars_result result = std::from_chars(number.data(), number.data() + number.size(),
                                                    parsed, std::chars_format::fixed);
    if (result.ec != std::errc{} || result.ptr != number.data() + number.size()) {
        error = quoted(text) + " is not a number";
        return false;
    }
    value = scaled == 0 ? 0.0f : parsed;
    return true;
}

// A position pair of the given fields, checked against 0 <= RA < 360 and |Dec| <= 90.
bool parsePosition(std::string_view line, size_t raField, size_t decField, StarRecord& record,
                   std::string& error) {
    const std::string_view raLabel = kTycho2Fields[raField].label;
    const std::string_view decLabel = kTycho2Fields[decField].label;
    std::string reason;
    if (!parseAngleE8(fieldText(line, raField), record.raE8, reason))
        return fail(error, raLabel, reason);
    if (!parseAngleE8(fieldText(line, decField), record.decE8, reason))
        return fail(error, decLabel, reason);
    if (record.raE8 < 0 || record.raE8 >= kFullCircleE8)
        return fail(error, raLabel, quoted(fieldText(line, raField)) + " is outside 0 <= RA < 360");
    if (record.decE8 < -kNinetyDegE8 || record.decE8 > kNinetyDegE8)
        return fail(error, decLabel,
                    quoted(fieldText(line, decField)) + " is outside -90 <= Dec <= 90");
    return true;
}

// Both proper motions, or both absent when both fields are blank.
bool parseProperMotions(std::string_view line, StarRecord& record, std::string& error) {
    std::string_view raText = fieldText(line, PmRAField), decText = fieldText(line, PmDEField);
    bool raBlank = isBlankField(raText), decBlank = isBlankField(decText);
    if (raBlank && decBlank) {
        record.pmRa = absentValue();
        record.pmDec = absentValue();
        return true;
    }
    if (raBlank) return fail(error, "pmRA", "blank while pmDE is given");
    if (decBlank) return fail(error, "pmDE", "blank while pmRA is given");
    std::string reason;
    if (!parseProperMotionMasPerYear(raText, record.pmRa, reason))
        return fail(error, "pmRA", reason);
    if (!parseProperMotionMasPerYear(decText, record.pmDec, reason))
        return fail(error, "pmDE", reason);
    return true;
}

}  // namespace

std::string numberText(uint64_t value) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

bool parseTyc(std::string_view line, char (&tyc)[12], std::string& error) {
    struct Part {
        std::string_view label;
        size_t offset, length;
    };
    static constexpr Part parts[] = {{"TYC1", 0, 4}, {"TYC2", 5, 5}, {"TYC3", 11, 1}};
    uint32_t values[3];
    for (int i = 0; i < 3; ++i) {
        std::string reason;
        if (!parseUnsigned(line.substr(parts[i].offset, parts[i].length), values[i], reason))
            return fail(error, parts[i].label, reason);
        if (values[i] == 0) return fail(error, parts[i].label, "0 is no TYC number");
    }
    if (line[4] != ' ' || line[10] != ' ')
        return fail(error, "TYC1 TYC2 TYC3", "expected blanks in columns 5 and 11, found " +
                                                 quoted(line.substr(0, 12)));
    writeTycField(tyc, values[0], values[1], values[2]);  // each part checked against its width
    return true;
}

bool isBlankField(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

bool parseFixedDecimal(std::string_view text, int decimals, int64_t& scaled, std::string& error) {
    auto bad = [&] {
        error = "expected a number with " + numberText(static_cast<uint64_t>(decimals)) +
                (decimals == 1 ? " decimal" : " decimals") + ", found " + quoted(text);
        return false;
    };
    // 18 digits always fit an int64.
    if (text.size() > 18 || decimals < 0) return bad();
    std::string_view rest = trimLeadingBlanks(text);
    bool negative = !rest.empty() && rest.front() == '-';
    if (negative) rest.remove_prefix(1);
    int64_t value = 0;
    size_t i = 0, integerDigits = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i, ++integerDigits)
        value = value * 10 + (rest[i] - '0');
    if (integerDigits == 0 || i == rest.size() || rest[i] != '.') return bad();
    size_t fractionDigits = 0;
    for (++i; i < rest.size() && isDigit(rest[i]); ++i, ++fractionDigits)
        value = value * 10 + (rest[i] - '0');
    if (i != rest.size() || fractionDigits != static_cast<size_t>(decimals)) return bad();
    scaled = negative ? -value : value;
    return true;
}

bool parseAngleE8(std::string_view text, int64_t& angleE8, std::string& error) {
    if (isBlankField(text)) {
        error = "blank";
        return false;
    }
    // [deg : 1e-8 deg] the 8 decimals are the unit: the digits are the integer.
    return parseFixedDecimal(text, 8, angleE8, error);
}

bool parseMagnitude(std::string_view text, float& magnitude, std::string& error) {
    if (isBlankField(text)) {
        magnitude = absentValue();
        return true;
    }
    // [mag : mag] the binary32 nearest to the thousandths written.
    return nearestFloat(text, 3, magnitude, error);
}

bool parseProperMotionMasPerYear(std::string_view text, float& masPerYear, std::string& error) {
    if (isBlankField(text)) {
        error = "blank";
        return false;
    }
    // [mas/yr : mas/yr] the binary32 nearest to the tenths written.
    return nearestFloat(text, 1, masPerYear, error);
}

bool parseUnsigned(std::string_view text, uint32_t& value, std::string& error) {
    std::string_view digits = trimLeadingBlanks(text);
    // Nine digits always fit a uint32.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        error = "expected a whole number, found " + quoted(text);
        return false;
    }
    value = 0;
    for (char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
    return true;
}

bool parseHip(std::string_view text, int32_t& hip, std::string& error) {
    if (isBlankField(text)) {
        hip = 0;
        return true;
    }
    std::string_view rest = trimLeadingBlanks(text);
    size_t digitCount = rest.find_first_not_of("0123456789");
    if (digitCount == std::string_view::npos) digitCount = rest.size();
    std::string_view digits = rest.substr(0, digitCount);
    rest.remove_prefix(digitCount);
    size_t letterCount = rest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (letterCount == std::string_view::npos) letterCount = rest.size();
    rest.remove_prefix(letterCount);
    uint32_t number = 0;
    if (digits.empty() || digits.size() > 6 || letterCount > 3 || !isBlankField(rest) ||
        !parseUnsigned(digits, number, error)) {
        error = "expected a Hipparcos number with optional CCDM letters, found " + quoted(text);
        return false;
    }
    if (number == 0) {
        error = "0 is no Hipparcos number";
        return false;
    }
    hip = static_cast<int32_t>(number);
    return true;
}

bool parseTycho2Record(std::string_view line, StarRecord& record, std::string& error) {
    if (line.size() != kTycho2RecordChars) {
        error = "record is " + numberText(line.size()) + " characters, expected 206";
        return false;
    }
    for (size_t f = 0; f + 1 < kTycho2Fields.size(); ++f) {
        size_t separatorColumn = kTycho2Fields[f].lastColumn + 1;
        if (line[separatorColumn - 1] != '|')
            return fail(error, kTycho2Fields[f].label,
                        "expected '|' after it in column " + numberText(separatorColumn));
    }

    StarRecord r;
    std::memset(&r, 0, sizeof r);
    if (!parseTyc(line, r.tyc, error)) return false;

    const char pflag = line[kTycho2Fields[PflagField].firstColumn - 1];
    if (pflag != ' ' && pflag != 'P' && pflag != 'X')
        return fail(error, "pflag",
                    "expected ' ', 'P' or 'X', found " + quoted(std::string(1, pflag)));
    if (pflag == 'X') {
        // No mean position and no proper motion: the observed Tycho-2 position stands in.
        if (!parsePosition(line, RAdegField, DEdegField, r, error)) return false;
        r.pmRa = absentValue();
        r.pmDec = absentValue();
    } else {
        if (!parsePosition(line, RAmdegField, DEmdegField, r, error)) return false;
        if (!parseProperMotions(line, r, error)) return false;
    }

    std::string reason;
    if (!parseMagnitude(fieldText(line, BTmagField), r.bt, reason))
        return fail(error, "BTmag", reason);
    if (!parseMagnitude(fieldText(line, VTmagField), r.vt, reason))
        return fail(error, "VTmag", reason);
    // The order inside a cell needs a magnitude key on every record.
    if (r.bt != r.bt && r.vt != r.vt) return fail(error, "VTmag", "blank, and BTmag is blank too");

    if (!parseHip(fieldText(line, HipField), r.hip, reason)) return fail(error, "HIP", reason);

    record = r;
    return true;
}
