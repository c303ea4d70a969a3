// Parsing of one record of Tycho-2 Supplement 1.
#include "tools/suppl1_record.h"

#include <cstring>

#include "catalog/sky_cell.h"
#include "tools/suppl1_epoch.h"

namespace {

enum FieldNumber : size_t {
    TycField = 0,
    FlagField = 1,
    RAdegField = 2,
    DEdegField = 3,
    PmRAField = 4,
    PmDEField = 5,
    EpmDEField = 9,
    MflagField = 10,
    BTmagField = 11,
    EBTmagField = 12,
    VTmagField = 13,
    EVTmagField = 14,
    ProxField = 15,
    TycFlagField = 16,
    HipField = 17,
};

std::string_view fieldText(std::string_view line, size_t field) {
    const Tycho2Field& f = kSuppl1Fields[field];
    return line.substr(f.firstColumn - 1, f.lastColumn - f.firstColumn + 1);
}

char fieldChar(std::string_view line, size_t field) { return line[kSuppl1Fields[field].firstColumn - 1]; }

bool fail(std::string& error, std::string_view label, const std::string& reason) {
    error = "field " + std::string(label) + ": " + reason;
    return false;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool isCapitalLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A field that is blank or a number with `decimals` decimals, such as the errors.
bool checkOptionalDecimal(std::string_view line, size_t field, int decimals, std::string& error) {
    const std::string_view text = fieldText(line, field);
    if (isBlankField(text)) return true;
    int64_t ignored;
    std::string reason;
    if (!parseFixedDecimal(text, decimals, ignored, reason)) return fail(error, kSuppl1Fields[field].label, reason);
    return true;
}

// The J1991.25 position, checked against 0 <= RA < 360 and |Dec| <= 90.
bool parsePosition(std::string_view line, PositionE8& at1991, std::string& error) {
    const std::string_view raText = fieldText(line, RAdegField), decText = fieldText(line, DEdegField);
    std::string reason;
    if (!parseAngleE8(raText, at1991.raE8, reason)) return fail(error, "RAdeg", reason);
    if (!parseSignedAngleE8(decText, at1991.decE8, reason)) return fail(error, "DEdeg", reason);
    if (at1991.raE8 < 0 || at1991.raE8 >= kFullCircleE8)
        return fail(error, "RAdeg", quoted(raText) + " is outside 0 <= RA < 360");
    if (at1991.decE8 < -kNinetyDegE8 || at1991.decE8 > kNinetyDegE8)
        return fail(error, "DEdeg", quoted(decText) + " is outside -90 <= Dec <= 90");
    return true;
}

// Both proper motions, or both absent when both fields are blank.
bool parseProperMotions(std::string_view line, StarRecord& record, std::string& error) {
    const std::string_view raText = fieldText(line, PmRAField), decText = fieldText(line, PmDEField);
    const bool raBlank = isBlankField(raText), decBlank = isBlankField(decText);
    if (raBlank && decBlank) {
        record.pmRa = absentValue();
        record.pmDec = absentValue();
        return true;
    }
    if (raBlank) return fail(error, "pmRA", "blank while pmDE is given");
    if (decBlank) return fail(error, "pmDE", "blank while pmRA is given");
    std::string reason;
    if (!parseProperMotionMasPerYear(raText, record.pmRa, reason)) return fail(error, "pmRA", reason);
    if (!parseProperMotionMasPerYear(decText, record.pmDec, reason)) return fail(error, "pmDE", reason);
    return true;
}

// BTmag and VTmag as mflag says to read them: Hp in the VTmag column for 'H'.
bool parseMagnitudes(std::string_view line, SupplementStar& star, std::string& error) {
    const char mflag = fieldChar(line, MflagField);
    if (mflag != ' ' && !isCapitalLetter(mflag))
        return fail(error, "mflag", "expected a blank or a capital letter, found " + quoted(std::string(1, mflag)));
    StarRecord& r = star.record;
    std::string reason;
    if (!parseMagnitude(fieldText(line, BTmagField), r.bt, reason)) return fail(error, "BTmag", reason);
    if (!parseMagnitude(fieldText(line, VTmagField), r.vt, reason)) return fail(error, "VTmag", reason);
    const bool noBt = r.bt != r.bt, noVt = r.vt != r.vt;
    star.hp = absentValue();
    if (mflag == 'H') {
        if (!noBt) return fail(error, "BTmag", "given, while mflag H says the star has only Hp");
        if (noVt) return fail(error, "VTmag", "blank, while mflag H says it holds Hp");
        star.hp = r.vt;
        r.vt = absentValue();
        return true;
    }
    // The order inside a cell needs a magnitude key on every record.
    if (noBt && noVt) return fail(error, "VTmag", "blank, and BTmag is blank too");
    return true;
}

// HIP in columns 116-121 (blank or a number from 1) and its CCDM letter in column 122, which
// only a star with a HIP has.
bool parseHipAndComponent(std::string_view line, int32_t& hip, std::string& error) {
    const std::string_view text = fieldText(line, HipField);
    const std::string_view number = text.substr(0, 6);
    const char component = text[6];
    if (number.find_first_not_of(" 0123456789") != std::string_view::npos)
        return fail(error, "HIP", "expected a Hipparcos number, found " + quoted(number));
    std::string reason;
    if (!parseHip(number, hip, reason)) return fail(error, "HIP", reason);
    if (component != ' ' && !isCapitalLetter(component))
        return fail(error, "CCDM", "expected a blank or a component letter, found " + quoted(std::string(1, component)));
    if (component != ' ' && hip == 0)
        return fail(error, "CCDM", "component letter " + quoted(std::string(1, component)) +
                                       " without a Hipparcos number");
    return true;
}

}  // namespace

bool parseSignedAngleE8(std::string_view text, int64_t& angleE8, std::string& error) {
    if (isBlankField(text)) {
        error = "blank";
        return false;
    }
    const char sign = text.front();
    // After the sign, digits at once: no second sign or blank hides behind it.
    if ((sign != '+' && sign != '-') || text.size() < 2 || text[1] < '0' || text[1] > '9') {
        error = "expected a sign, '+' or '-', then the number, found " + quoted(text);
        return false;
    }
    int64_t magnitude;
    if (!parseFixedDecimal(text.substr(1), 8, magnitude, error)) {
        error = "expected a signed number with 8 decimals, found " + quoted(text);
        return false;
    }
    angleE8 = sign == '-' ? -magnitude : magnitude;
    return true;
}

bool parseSuppl1Record(std::string_view line, SupplementStar& star, std::string& error) {
    if (line.size() != kSuppl1RecordChars) {
        error = "record is " + numberText(line.size()) + " characters, expected 122";
        return false;
    }
    for (size_t f = 0; f + 1 < kSuppl1Fields.size(); ++f) {
        const size_t separatorColumn = kSuppl1Fields[f].lastColumn + 1;
        if (line[separatorColumn - 1] != '|')
            return fail(error, kSuppl1Fields[f].label, "expected '|' after it in column " + numberText(separatorColumn));
    }

    SupplementStar s;
    std::memset(&s, 0, sizeof s);
    StarRecord& r = s.record;
    if (!parseTyc(line, r.tyc, error)) return false;

    const char flag = fieldChar(line, FlagField);
    if (flag != 'H' && flag != 'T')
        return fail(error, "flag", "expected 'H' or 'T', found " + quoted(std::string(1, flag)));

    PositionE8 at1991;
    if (!parsePosition(line, at1991, error)) return false;
    if (!parseProperMotions(line, r, error)) return false;
    for (size_t f = PmDEField + 1; f <= EpmDEField; ++f)
        if (!checkOptionalDecimal(line, f, 1, error)) return false;

    if (!parseMagnitudes(line, s, error)) return false;
    if (!checkOptionalDecimal(line, EBTmagField, 3, error) || !checkOptionalDecimal(line, EVTmagField, 3, error))
        return false;

    std::string reason;
    uint32_t proximity;
    if (!isBlankField(fieldText(line, ProxField)) && !parseUnsigned(fieldText(line, ProxField), proximity, reason))
        return fail(error, "prox", reason);
    const char tycFlag = fieldChar(line, TycFlagField);
    if (tycFlag != ' ' && tycFlag != 'T')
        return fail(error, "TYC", "expected a blank or 'T', found " + quoted(std::string(1, tycFlag)));
    if (!parseHipAndComponent(line, r.hip, error)) return false;

    const PositionE8 at2000 = carryToJ2000(at1991, r.pmRa, r.pmDec);
    r.raE8 = at2000.raE8;
    r.decE8 = at2000.decE8;
    star = s;
    return true;
}
