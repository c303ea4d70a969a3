// Writing supplement stars as the public Tycho-2 Supplement 1 file.
#include "tools/supplement_writer.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "tools/suppl1_epoch.h"

namespace {

std::string tycText(const StarRecord& r) { return std::string(r.tyc, sizeof r.tyc); }

bool isAbsent(float value) { return value != value; }

// An angle of 1e-8 deg as text from the integer alone: an optional sign, the whole degrees with
// at least `wholeDigits` digits, '.', eight decimals.
std::string angleText(int64_t angleE8, int wholeDigits, bool signAlways) {
    const uint64_t magnitude = angleE8 < 0 ? static_cast<uint64_t>(-angleE8) : static_cast<uint64_t>(angleE8);
    std::string whole = numberText(magnitude / 100'000'000);
    std::string fraction = numberText(magnitude % 100'000'000);
    whole.insert(0, whole.size() < static_cast<size_t>(wholeDigits) ? wholeDigits - whole.size() : 0, '0');
    fraction.insert(0, 8 - fraction.size(), '0');
    const char* sign = angleE8 < 0 ? "-" : signAlways ? "+" : "";
    return sign + whole + "." + fraction;
}

// A binary32 as fixed text with `decimals` digits: the exact value rounded once.
std::string fixedText(float value, int decimals) {
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

// The line under construction: blanks, the '|' separators, then the fields put in.
struct LineBuilder {
    std::string line;
    std::string error;

    LineBuilder() : line(kSuppl1RecordChars, ' ') {
        for (size_t f = 0; f + 1 < kSuppl1Fields.size(); ++f)
            line[kSuppl1Fields[f].lastColumn] = '|';  // the column after the field, 0-based
    }

    // Right-aligns `text` in the field with this label; false when it does not fit.
    bool put(std::string_view label, std::string_view text) {
        for (const Tycho2Field& field : kSuppl1Fields) {
            if (field.label != label) continue;
            const size_t width = field.lastColumn - field.firstColumn + 1;
            if (text.size() > width) {
                error = "field " + std::string(label) + ": \"" + std::string(text) + "\" is wider than its " +
                        numberText(width) + " columns";
                return false;
            }
            line.replace(field.lastColumn - text.size(), text.size(), text);
            return true;
        }
        error = "no field " + std::string(label);
        return false;
    }
};

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".part";
    bool ok;
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
        // zlib's gzip header carries no file name and a zero time stamp.
        gzFile out = gzopen(temporary.c_str(), "wb6");
        ok = out != nullptr && gzwrite(out, text.data(), static_cast<unsigned>(text.size())) ==
                                   static_cast<int>(text.size());
        if (out != nullptr) ok = gzclose_w(out) == Z_OK && ok;
    } else {
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (out != nullptr) ok = std::fclose(out) == 0 && ok;
    }
    if (!ok) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        error = "cannot rename " + temporary + ": " + renameError.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool formatSuppl1Line(const SupplementStar& star, std::string& line, std::string& error) {
    const StarRecord& r = star.record;
    const bool hasHp = !isAbsent(star.hp), hasBt = !isAbsent(r.bt), hasVt = !isAbsent(r.vt);
    const bool hasMotion = !isAbsent(r.pmRa) && !isAbsent(r.pmDec);
    if (hasHp && (hasBt || hasVt)) {
        error = "TYC " + tycText(r) + ": has both Hp and a Tycho magnitude, which a line cannot hold";
        return false;
    }
    PositionE8 at1991;
    if (!findJ1991Position({r.raE8, r.decE8}, r.pmRa, r.pmDec, at1991)) {
        error = "TYC " + tycText(r) + ": no J1991.25 position carries to RA " + angleText(r.raE8, 1, false) +
                ", Dec " + angleText(r.decE8, 1, false);
        return false;
    }

    LineBuilder b;
    const char* mflag = hasHp ? "H" : hasBt && hasVt ? "" : hasBt ? "B" : "V";
    bool ok = b.put("TYC1 TYC2 TYC3", tycText(r)) && b.put("flag", r.hip != 0 ? "H" : "T") &&
              b.put("RAdeg", angleText(at1991.raE8, 3, false)) && b.put("DEdeg", angleText(at1991.decE8, 2, true)) &&
              b.put("e_RAdeg", hasMotion ? "13.6" : "42.9") && b.put("e_DEdeg", hasMotion ? "8.3" : "39.5") &&
              b.put("mflag", mflag) && b.put("prox", "999") && b.put("TYC", r.hip != 0 ? "" : "T");
    if (hasMotion)
        ok = ok && b.put("pmRA", fixedText(r.pmRa, 1)) && b.put("pmDE", fixedText(r.pmDec, 1)) &&
             b.put("e_pmRA", "8.2") && b.put("e_pmDE", "5.0");
    if (hasBt) ok = ok && b.put("BTmag", fixedText(r.bt, 3)) && b.put("e_BTmag", "0.122");
    if (hasVt) ok = ok && b.put("VTmag", fixedText(r.vt, 3)) && b.put("e_VTmag", "0.121");
    if (hasHp) ok = ok && b.put("VTmag", fixedText(star.hp, 3)) && b.put("e_VTmag", "0.041");
    if (r.hip != 0) ok = ok && b.put("HIP CCDM", numberText(static_cast<uint64_t>(r.hip)) + " ");
    if (!ok) {
        error = "TYC " + tycText(r) + ": " + b.error;
        return false;
    }

    // The line must read back as the very same star, or the round trip would not be exact.
    SupplementStar back;
    std::string reason;
    if (!parseSuppl1Record(b.line, back, reason)) {
        error = "TYC " + tycText(r) + ": the written line does not read back: " + reason;
        return false;
    }
    if (std::memcmp(&back.record, &r, sizeof r) != 0 ||
        std::bit_cast<uint32_t>(back.hp) != std::bit_cast<uint32_t>(star.hp)) {
        error = "TYC " + tycText(r) + ": the written line reads back as other values";
        return false;
    }
    line = std::move(b.line);
    return true;
}

bool writeSuppl1File(std::vector<SupplementStar> stars, const std::string& path, std::string& error) {
    std::sort(stars.begin(), stars.end(), [](const SupplementStar& a, const SupplementStar& b) {
        return std::memcmp(a.record.tyc, b.record.tyc, sizeof a.record.tyc) < 0;
    });
    std::string text, line;
    text.reserve(stars.size() * (kSuppl1RecordChars + 2));
    for (const SupplementStar& star : stars) {
        if (!formatSuppl1Line(star, line, error)) return false;
        text += line;
        text += "\r\n";
    }
    return writeTextFile(path, text, error);
}
