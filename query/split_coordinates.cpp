// Finding the split coordinate columns of the CDS style and combining a row's parts into
// degrees.
#include "query/split_coordinates.h"

#include <vector>

#include "query/sexagesimal.h"

const std::array<std::string_view, kSplitColumnCount> kSplitColumnNames = {"RAh", "RAm", "RAs", "DE-",
                                                                           "DEd", "DEm", "DEs"};

namespace {

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The length of a sign leading text (+, -, U+2212), or 0; negative says which.
size_t leadingSign(std::string_view text, bool& negative) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        return 1;
    }
    if (text.substr(0, kMinusSign.size()) == kMinusSign) {
        negative = true;
        return kMinusSign.size();
    }
    return 0;
}

// " in \"VALUE\"" for a message, nothing for an empty value.
std::string inValue(std::string_view value) {
    return value.empty() ? std::string() : " in \"" + std::string(value) + "\"";
}

}  // namespace

std::optional<SplitCoordinateColumns> findSplitCoordinateColumns(std::span<const std::string> names, std::string& problem) {
    problem.clear();
    SplitCoordinateColumns columns;
    bool any = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = trimmed(names[i]);
        for (size_t part = 0; part < kSplitColumnCount; ++part) {
            if (!sameIgnoringCase(name, kSplitColumnNames[part])) continue;
            if (columns.index[part]) {
                problem = "several columns are named " + std::string(kSplitColumnNames[part]) + ": \"" +
                          columns.name[part] + "\" and \"" + std::string(name) + "\"";
                return std::nullopt;
            }
            columns.index[part] = i;
            columns.name[part] = name;
            any = true;
        }
    }
    if (!any) return std::nullopt;

    std::string missing, present;
    size_t missingCount = 0;
    for (const SplitColumn needed : {RaHours, RaMinutes, DecDegrees, DecMinutes}) {
        if (columns.index[needed]) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(kSplitColumnNames[needed]);
        ++missingCount;
    }
    if (missingCount == 0) return columns;
    for (size_t part = 0; part < kSplitColumnCount; ++part)
        if (columns.index[part]) present += (present.empty() ? "" : ", ") + columns.name[part];
    problem = "the split coordinates need column" + std::string(missingCount > 1 ? "s " : " ") + missing +
              " too: the table has " + present;
    return std::nullopt;
}

SplitPosition combineSplitCoordinates(const SplitCoordinateColumns& columns, std::span<const std::string_view> fields) {
    auto fieldOf = [&](SplitColumn part) -> std::string_view {
        const std::optional<size_t> index = columns.index[part];
        if (!index || *index >= fields.size()) return {};
        return trimmed(fields[*index]);
    };
    SplitPosition position;
    auto refused = [&](SplitColumn part, std::string reason) {
        position.column = columns.name[part];
        position.reason = std::move(reason);
        return position;
    };

    // Right ascension: hours, minutes and, when the table has them, seconds.
    std::vector<std::string_view> raParts = {fieldOf(RaHours), fieldOf(RaMinutes)};
    std::vector<SplitColumn> raColumns = {RaHours, RaMinutes};
    if (columns.index[RaSeconds]) {
        raParts.push_back(fieldOf(RaSeconds));
        raColumns.push_back(RaSeconds);
    }
    const AnglePartsReading ra = degreesOfAngleParts(AngleAxis::Ra, false, raParts);
    if (!ra.deg) return refused(raColumns[ra.partAtFault], ra.reason + inValue(raParts[ra.partAtFault]));

    // Declination: the sign from DE-, or leading the degrees when the table has no DE-.
    bool negative = false;
    std::string_view degrees = fieldOf(DecDegrees);
    std::string signText;
    if (columns.index[DecSign]) {
        const std::string_view sign = fieldOf(DecSign);
        bool signNegative = false;
        if (!sign.empty() && leadingSign(sign, signNegative) != sign.size())
            return refused(DecSign, "the sign must be + or -" + inValue(sign));
        negative = signNegative;
        signText = sign;
        bool ignored = false;
        if (leadingSign(degrees, ignored))
            return refused(DecDegrees, "the degrees carry a sign where column " + columns.name[DecSign] + " holds it" +
                                           inValue(degrees));
    } else if (const size_t signLength = leadingSign(degrees, negative)) {
        signText = degrees.substr(0, signLength);
        degrees.remove_prefix(signLength);
    }
    std::vector<std::string_view> decParts = {degrees, fieldOf(DecMinutes)};
    std::vector<SplitColumn> decColumns = {DecDegrees, DecMinutes};
    if (columns.index[DecSeconds]) {
        decParts.push_back(fieldOf(DecSeconds));
        decColumns.push_back(DecSeconds);
    }
    const AnglePartsReading dec = degreesOfAngleParts(AngleAxis::Dec, negative, decParts);
    if (!dec.deg) {
        if (dec.partAtFault < decParts.size())
            return refused(decColumns[dec.partAtFault], dec.reason + inValue(decParts[dec.partAtFault]));
        std::string whole = signText;
        for (size_t i = 0; i < decParts.size(); ++i) whole += (i ? " " : "") + std::string(decParts[i]);
        return refused(DecDegrees, dec.reason + inValue(whole));
    }
    position.raDeg = ra.deg;
    position.decDeg = dec.deg;
    return position;
}
