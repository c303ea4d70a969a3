// Reading right ascensions and declinations in sexagesimal notation into degrees, exactly.
#include "query/sexagesimal.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint64_t kPowersOfTen[] = {1,           10,           100,           1000,          10000,
                                     100000,      1000000,      10000000,      100000000,     1000000000,
                                     10000000000, 100000000000, 1000000000000, 10000000000000};

// How the last part of an angle turns into degrees: degrees = count * multiplier / (divisor *
// 10^k), where count is the whole angle in 10^-k of the last part's unit, its fraction rounded
// to at most maxFractionDigits = k. With that many digits the count times the multiplier and the
// divisor times 10^k both stay below 2^53 (RA seconds: 86400 * 10^11, RA hours: 360 * 10^13,
// Dec seconds: 327600 * 10^10, ...), so both are exact doubles and one division rounds them
// correctly, the same on every platform.
struct LastPartScale {
    size_t maxFractionDigits;
    uint64_t multiplier, divisor;
};
constexpr LastPartScale kRaScales[3] = {{13, 15, 1}, {12, 1, 4}, {11, 1, 240}};
constexpr LastPartScale kDecScales[3] = {{13, 1, 1}, {12, 1, 60}, {10, 1, 3600}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An unsigned decimal number: whole digits, then optionally "." or "," and fraction digits;
// at least one digit in all. A whole part too large for any angle is held as 1000000.
struct PartNumber {
    uint64_t whole = 0;
    std::string_view fraction;
    bool hasPoint = false;
};

std::optional<PartNumber> partNumber(std::string_view text) {
    PartNumber number;
    size_t i = 0, digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits)
        number.whole = std::min<uint64_t>(number.whole * 10 + static_cast<uint64_t>(text[i] - '0'), 1000000);
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        number.hasPoint = true;
        const size_t from = ++i;
        for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
        }
        number.fraction = text.substr(from, i - from);
    }
    if (i != text.size() || digits == 0) return std::nullopt;
    return number;
}

// A unit sign of sexagesimal notation: the part it closes (0 hours or degrees, 1 minutes,
// 2 seconds) and the angle it belongs to. "m" and "s" serve both.
struct UnitSign {
    std::string_view bytes;
    size_t part;
    bool ra, dec;
};

// "''" comes before "'" so that the longer sign is taken.
constexpr UnitSign kUnitSigns[] = {
    {"h", 0, true, false},       {"\xCA\xB0", 0, true, false},       // ʰ
    {"m", 1, true, true},        {"\xE1\xB5\x90", 1, true, false},   // ᵐ
    {"s", 2, true, true},        {"\xCB\xA2", 2, true, false},       // ˢ
    {"d", 0, false, true},       {"\xC2\xB0", 0, false, true},       // °
    {"''", 2, false, true},      {"'", 1, false, true},
    {"\xE2\x80\xB2", 1, false, true},                                // ′
    {"\"", 2, false, true},      {"\xE2\x80\xB3", 2, false, true},   // ″
};

const UnitSign* unitSignAt(std::string_view text, size_t at) {
    for (const UnitSign& sign : kUnitSigns)
        if (text.substr(at, sign.bytes.size()) == sign.bytes) return &sign;
    return nullptr;
}

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212

// The bytes of a sign at `at` (+, -, or U+2212), or 0.
size_t signLengthAt(std::string_view text, size_t at) {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return 1;
    if (text.substr(at, kMinusSign.size()) == kMinusSign) return kMinusSign.size();
    return 0;
}

// The whole UTF-8 character at `at`, for a message.
std::string_view characterAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(at, std::min(length, text.size() - at));
}

// How the parts of a text are set apart.
enum class Separation { None, Colons, Blanks, Units };

SexagesimalReading readAngle(AngleAxis axis, std::string_view wholeText) {
    const std::string_view text = trimmed(wholeText);
    const bool ra = axis == AngleAxis::Ra;
    const std::string label = ra ? "RA" : "Dec";
    auto refused = [&](std::string_view reason) {
        SexagesimalReading reading;
        reading.problem = label + ": " + std::string(reason) + " in " + std::string(text);
        return reading;
    };
    auto partName = [&](size_t part) { return std::string(anglePartName(axis, part)); };
    if (text.empty()) return SexagesimalReading{std::nullopt, label + ": empty"};

    size_t i = 0;
    bool negative = false;
    if (const size_t signLength = signLengthAt(text, 0)) {
        if (ra) return refused("a right ascension takes no sign");
        negative = text[0] != '+';
        i = signLength;
        while (i < text.size() && isBlank(text[i])) ++i;
        if (signLengthAt(text, i)) return refused("two signs");
    }

    std::string_view parts[3];
    size_t partCount = 0;
    std::optional<size_t> unitOfPart[3];
    Separation separation = Separation::None;
    const std::string_view mixed = "colons, blanks and units are mixed";
    for (;;) {
        const size_t start = i;
        while (i < text.size() && (isDigit(text[i]) || text[i] == '.' || text[i] == ',')) ++i;
        if (i == start) {
            // No number where one belongs: say what stands there instead.
            if (partCount == 3) return refused("more than three parts");
            if (i == text.size() || text[i] == ':') return refused("the " + partName(partCount) + " are empty");
            if (signLengthAt(text, i)) return refused(ra ? "a right ascension takes no sign" : "a sign may only lead the value");
            if (const UnitSign* sign = unitSignAt(text, i))
                return refused("\"" + std::string(sign->bytes) + "\" follows no number");
            return refused("unexpected \"" + std::string(characterAt(text, i)) + "\"");
        }
        if (partCount == 3) return refused("more than three parts");
        parts[partCount++] = text.substr(start, i - start);
        if (i == text.size()) break;

        if (text[i] == ':') {
            if (separation != Separation::None && separation != Separation::Colons) return refused(mixed);
            separation = Separation::Colons;
            ++i;
        } else if (isBlank(text[i])) {
            while (isBlank(text[i])) ++i;  // the text is trimmed, so something follows
            if (unitSignAt(text, i)) return refused("a blank stands between a number and its unit");
            if (separation != Separation::None && separation != Separation::Blanks) return refused(mixed);
            separation = Separation::Blanks;
        } else if (const UnitSign* sign = unitSignAt(text, i)) {
            if (separation != Separation::None && separation != Separation::Units) return refused(mixed);
            separation = Separation::Units;
            if (ra ? !sign->ra : !sign->dec)
                return refused("\"" + std::string(sign->bytes) + "\" is no unit of " +
                               (ra ? "an RA (h, m, s)" : "a Dec (d, m, s, °, ′, ″, ', \")"));
            unitOfPart[partCount - 1] = sign->part;
            i += sign->bytes.size();
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i == text.size()) break;
        } else if (signLengthAt(text, i)) {
            return refused(ra ? "a right ascension takes no sign" : "a sign may only lead the value");
        } else if (text[i] == 'H' || text[i] == 'M' || text[i] == 'S' || text[i] == 'D') {
            return refused(ra ? "units are written in lowercase (h, m, s)" : "units are written in lowercase (d, m, s)");
        } else {
            return refused("unexpected \"" + std::string(characterAt(text, i)) + "\"");
        }
    }

    if (separation == Separation::None)
        return refused(ra ? "not hours, minutes and seconds (03:47:29.08, 3h47m29.08s) nor hours with a unit (3.79141h)"
                          : "not degrees, minutes and seconds (+24:06:18.5, 24d06m18.5s) nor degrees with a unit (24.105d)");
    if (separation == Separation::Units) {
        // The units in order, none left out; only the last part may go without one.
        size_t previous = 0;
        bool first = true;
        for (size_t part = 0; part < partCount; ++part) {
            if (!unitOfPart[part]) continue;
            if (!first && *unitOfPart[part] <= previous)
                return refused(ra ? "the units must come in the order h, m, s" : "the units must come in the order d, m, s");
            previous = *unitOfPart[part];
            first = false;
        }
        for (size_t part = 0; part < partCount; ++part) {
            if (unitOfPart[part] && *unitOfPart[part] > part) return refused("the " + partName(part) + " are missing");
        }
    }

    const AnglePartsReading reading = degreesOfAngleParts(axis, negative, std::span(parts, partCount));
    if (!reading.deg) return refused(reading.reason);
    return SexagesimalReading{reading.deg, {}};
}

}  // namespace

std::string_view anglePartName(AngleAxis axis, size_t index) {
    if (index == 0) return axis == AngleAxis::Ra ? "hours" : "degrees";
    return index == 1 ? "minutes" : "seconds";
}

AnglePartsReading degreesOfAngleParts(AngleAxis axis, bool negative, std::span<const std::string_view> parts) {
    AnglePartsReading reading;
    auto refused = [&](size_t part, std::string reason) {
        reading.partAtFault = part;
        reading.reason = std::move(reason);
        return reading;
    };
    if (parts.empty() || parts.size() > 3) return refused(0, "an angle has one to three parts");
    const bool ra = axis == AngleAxis::Ra;

    PartNumber numbers[3];
    for (size_t part = 0; part < parts.size(); ++part) {
        const std::string name(anglePartName(axis, part));
        if (parts[part].empty()) return refused(part, "the " + name + " are empty");
        const std::optional<PartNumber> number = partNumber(parts[part]);
        if (!number) return refused(part, "the " + name + " do not read as a number");
        if (number->hasPoint && part + 1 < parts.size())
            return refused(part, name + " must be a whole number when " + std::string(anglePartName(axis, part + 1)) +
                                     " follow");
        if (part == 0 && ra && number->whole >= 24) return refused(part, "hours must be below 24");
        if (part == 0 && !ra && number->whole > 90) return refused(part, "degrees must be at most 90");
        if (part > 0 && number->whole >= 60) return refused(part, name + " must be below 60");
        numbers[part] = *number;
    }

    // The last part in units of 10^-k of itself: its fraction cut to k digits, then rounded
    // by the digits cut off, to even on a tie.
    const size_t last = parts.size() - 1;
    const LastPartScale& lastScale = (ra ? kRaScales : kDecScales)[last];
    const std::string_view fraction = numbers[last].fraction;
    const size_t k = std::min(fraction.size(), lastScale.maxFractionDigits);
    uint64_t lastCount = numbers[last].whole;
    for (size_t digit = 0; digit < k; ++digit) lastCount = lastCount * 10 + static_cast<uint64_t>(fraction[digit] - '0');
    if (fraction.size() > k) {
        const char firstCut = fraction[k];
        const bool moreCut = fraction.find_first_not_of('0', k + 1) != std::string_view::npos;
        if (firstCut > '5' || (firstCut == '5' && (moreCut || lastCount % 2 == 1))) ++lastCount;
    }

    // The whole angle in 10^-k of the last part's unit; each earlier part is 60 of the next.
    const uint64_t scale = kPowersOfTen[k];
    uint64_t count = 0;
    for (size_t part = 0; part < last; ++part) count = (count + numbers[part].whole) * 60;
    count = count * scale + lastCount;
    const uint64_t numerator = count * lastScale.multiplier;
    const uint64_t denominator = lastScale.divisor * scale;
    if (!ra && numerator > 90 * denominator) return refused(parts.size(), "the value lies beyond 90°");

    // One division of two exact doubles: correctly rounded, the same bits everywhere.
    const double deg = static_cast<double>(numerator) / static_cast<double>(denominator);
    reading.deg = negative ? -deg : deg;
    return reading;
}

bool looksSexagesimal(std::string_view utf8Text) {
    const std::string_view text = trimmed(utf8Text);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':' || isBlank(c) || c == 'H' || c == 'M' || c == 'S' || c == 'D' || unitSignAt(text, i)) return true;
    }
    return false;
}


SexagesimalReading readSexagesimalRa(std::string_view utf8Text) { return readAngle(AngleAxis::Ra, utf8Text); }
SexagesimalReading readSexagesimalDec(std::string_view utf8Text) { return readAngle(AngleAxis::Dec, utf8Text); }
