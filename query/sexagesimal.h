// Right ascension and declination written as astronomers write them (03:47:29.08, +24 06 18.5,
// 3h47m29.08s, 24°06′18.5″), read into degrees exactly.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What an angle's text gives: the degrees, or the reason it gives none ("RA: minutes must be
// below 60 in 03:61:00"), in UTF-8.
struct SexagesimalReading {
    std::optional<double> deg;
    std::string problem;  // empty when deg holds a value
};

// Whether a text is meant as a sexagesimal angle rather than decimal degrees: once surrounding
// spaces and tabs are trimmed, it holds a ':', an inner blank, or a unit letter or sign (h m s d
// in either case, °, ′, ″, ', ", ʰ, ᵐ, ˢ). Decimal degrees ("56.75", "-24,5", "1e1") hold none of
// these and keep going through the number readers.
bool looksSexagesimal(std::string_view utf8Text);

// A right ascension in hours, minutes and seconds, into degrees within [0, 360]. Surrounding
// spaces and tabs are ignored. The forms:
//   03:47:29.08   03:47   03:47.5             colons: hours, minutes, and seconds if given
//   03 47 29.08   03 47   03 47.5             runs of spaces or tabs in place of the colons
//   3h47m29.08s   3h47m   3h47m29.08   3h     units (also ʰ ᵐ ˢ), blanks allowed after each
//   3.79141h      3h47.5m                     the last unit may be left off after another
// Only the last part may have a fraction, of any length, after "." or ","; the parts before it
// are whole. Hours below 24, minutes and seconds below 60. An RA takes no sign. Units are
// lowercase and come in order h, m, s without a gap.
//
// The value is exact and the same on every platform: the parts make one integer count of
// 10^-k of the last part's unit, its fraction rounded first to at most k digits (ties to
// even), and the degrees are that count over the unit's share of a degree, one division of two
// doubles below 2^53 and so correctly rounded. For seconds, k is at most 11 and degrees =
// count / (240 * 10^k); for minutes, at most 12 and count / (4 * 10^k); for hours alone, at
// most 13 and count * 15 / 10^k. "03 47 00" gives exactly the double nearest 56.75.
SexagesimalReading readSexagesimalRa(std::string_view utf8Text);

// A declination in degrees, minutes and seconds of arc, into degrees within [-90, 90]:
//   +24:06:18.5   +24:06   -00:30:00           colons
//   +24 06 18.5   -00 30 00                    blanks
//   24d06m18.5s   24°06′18.5″   24°06'18.5"   24°06'18.5''   24d06m   24.105d   24d06.5m
// An optional sign (+, -, or U+2212 minus) leads and applies to the whole value, so -00:30:00
// is -0.5; blanks may follow it. Degrees are d or ° (U+00B0), minutes m, ' or ′ (U+2032),
// seconds s, ", '' or ″ (U+2033). Degrees at most 90, minutes and seconds below 60, and the
// value, after rounding, within [-90, 90]: +90:00:00 is read, +90:00:01 is not. The
// arithmetic is the RA's in degrees, minutes and seconds of arc: for seconds, k is at most 10
// and degrees = count / (3600 * 10^k); for minutes, at most 12 and count / (60 * 10^k); for
// degrees alone, at most 13 and count / 10^k. "+24 07 12" gives exactly the double nearest
// 24.12. A negative sign on a zero value gives -0.0, as the number readers give for "-0".
SexagesimalReading readSexagesimalDec(std::string_view utf8Text);

// The two angles and the parts each is written in: hours or degrees, minutes, seconds.
enum class AngleAxis { Ra, Dec };

// The name a message gives part `index` (0, 1 or 2) of an angle: "hours", "degrees",
// "minutes", "seconds".
std::string_view anglePartName(AngleAxis axis, size_t index);

// The degrees of an angle given as one to three parts (hours or degrees, then minutes, then
// seconds), each the text of an unsigned decimal number ("03", "29.08", "29,08", ".5"): every
// part but the last whole. The checks and the exact arithmetic of the readers above; the sign,
// when negative, applies to the whole value. On a problem, partAtFault says which part
// (parts.size() for the value as a whole, such as a declination beyond 90°) and reason says
// what, without the part's text ("minutes must be below 60").
struct AnglePartsReading {
    std::optional<double> deg;
    size_t partAtFault = 0;
    std::string reason;
};
AnglePartsReading degreesOfAngleParts(AngleAxis axis, bool negative, std::span<const std::string_view> parts);
