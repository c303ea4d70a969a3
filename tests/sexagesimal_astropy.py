#!/usr/bin/python3
"""Random right ascensions and declinations in every sexagesimal notation the readers accept,
each with its exact value and astropy's reading of it, as a C++ table for sexagesimal_test.

    sexagesimal_astropy.py OUTPUT.inc        writes the table
    sexagesimal_astropy.py --check TABLE.inc  says whether TABLE.inc is what astropy gives today

The exact value follows the readers' rule: the last part's fraction rounded, ties to even, to
13 digits for hours or degrees, 12 for minutes, 11 for seconds of time and 10 for seconds of
arc, then the angle as one fraction, correctly rounded to a double (Python's float of a
Fraction is). astropy's Angle, an
independent reader, must agree to 1e-12 degrees; the table keeps both.
"""
import random
import sys
from decimal import ROUND_HALF_EVEN, Decimal
from fractions import Fraction

import astropy.units as u
from astropy.coordinates import Angle

TOLERANCE_DEG = 1e-12
CASES_PER_AXIS = 200


def exact_degrees(ra, negative, parts):
    """parts: the decimal texts of hours or degrees, minutes, seconds (1 to 3, '.' as point)."""
    digits = [13, 12, 11 if ra else 10][len(parts) - 1]
    last = Decimal(parts[-1])
    if -last.as_tuple().exponent > digits:
        last = last.quantize(Decimal(1).scaleb(-digits), rounding=ROUND_HALF_EVEN)
    seconds = Fraction(last) * [3600, 60, 1][len(parts) - 1]
    for i, part in enumerate(parts[:-1]):
        seconds += int(part) * [3600, 60, 1][i]
    degrees = seconds / (240 if ra else 3600)
    return -float(degrees) if negative else float(degrees)


def fraction_text(rng, max_digits):
    count = rng.choice([0, 0, 1, 2, 3, 4, 6, 8, 10, 11, 12, 14, max_digits])
    return "".join(rng.choice("0123456789") for _ in range(count))


def number(whole, fraction, width=2):
    text = f"{whole:0{width}d}" if width else str(whole)
    return text + ("." + fraction if fraction else "")


def ra_case(rng):
    h, m, s = rng.randrange(24), rng.randrange(60), rng.randrange(60)
    frac = fraction_text(rng, 16)
    form = rng.choice(["colons", "blanks", "tabs", "units", "units_blanks", "superscripts", "no_last_unit",
                       "hm_colons", "hm_units", "hours_unit", "comma"])
    width = rng.choice([2, 2, 0])
    if form == "hm_colons":
        parts = [str(h), number(m, frac)]
        return f"{h:02d}:{number(m, frac)}", parts, None
    if form == "hm_units":
        parts = [str(h), number(m, frac)]
        return f"{h}h{number(m, frac, width)}m", parts, None
    if form == "hours_unit":
        parts = [number(h, frac, 0)]
        return f"{parts[0]}h", parts, None
    parts = [str(h), str(m), number(s, frac)]
    hh, mm, ss = f"{h:0{width}d}" if width else str(h), f"{m:0{width}d}" if width else str(m), number(s, frac, width)
    text = {
        "colons": f"{hh}:{mm}:{ss}",
        "blanks": f"{hh} {mm}  {ss}",
        "tabs": f"{hh}\t{mm} \t{ss}",
        "units": f"{hh}h{mm}m{ss}s",
        "units_blanks": f"{hh}h {mm}m {ss}s",
        "superscripts": f"{hh}\u02b0{mm}\u1d50{ss}\u02e2",
        "no_last_unit": f"{hh}h{mm}m{ss}",
        "comma": f"{hh} {mm} {ss.replace('.', ',')}",
    }[form]
    # astropy reads no decimal comma and no tab; it is given the same text with a point or spaces.
    return text, parts, text.replace(",", ".").replace("\t", " ") if form in ("comma", "tabs") else None


def dec_case(rng):
    sign = rng.choice(["", "+", "-", "\u2212"])
    d, m, s = rng.randrange(90), rng.randrange(60), rng.randrange(60)
    frac = fraction_text(rng, 14)
    if rng.random() < 0.03:
        d, m, s, frac = 90, 0, 0, rng.choice(["", "0", "0000"])
    form = rng.choice(["colons", "blanks", "units", "symbols", "ascii_symbols", "two_apostrophes", "no_last_unit",
                       "dm_colons", "dm_units", "degrees_unit", "degree_sign", "comma"])
    negative = sign in ("-", "\u2212")
    if form == "dm_colons":
        parts = [str(d), number(m, frac)]
        return f"{sign}{d:02d}:{number(m, frac)}", negative, parts, None
    if form == "dm_units":
        parts = [str(d), number(m, frac)]
        return f"{sign}{d}d{number(m, frac)}m", negative, parts, None
    if form in ("degrees_unit", "degree_sign"):
        parts = [number(d, frac, 0)]
        return f"{sign}{parts[0]}{'d' if form == 'degrees_unit' else chr(0xB0)}", negative, parts, None
    parts = [str(d), str(m), number(s, frac)]
    dd, mm, ss = f"{d:02d}", f"{m:02d}", number(s, frac)
    text = {
        "colons": f"{sign}{dd}:{mm}:{ss}",
        "blanks": f"{sign}{dd} {mm} {ss}",
        "units": f"{sign}{dd}d{mm}m{ss}s",
        "symbols": f"{sign}{dd}\u00b0{mm}\u2032{ss}\u2033",
        "ascii_symbols": f"{sign}{dd}\u00b0{mm}'{ss}\"",
        "two_apostrophes": f"{sign}{dd}\u00b0{mm}'{ss}''",
        "no_last_unit": f"{sign}{dd}d{mm}m{ss}",
        "comma": f"{sign}{dd} {mm} {ss.replace('.', ',')}",
    }[form]
    astropy_text = None
    if form == "comma":
        astropy_text = text.replace(",", ".")
    elif form == "two_apostrophes":
        astropy_text = text[:-2] + "\u2033"  # astropy reads ″ but not ''
    return text, negative, parts, astropy_text


def c_string(text):
    out, after_escape = '"', False
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if after_escape and c in "0123456789abcdefABCDEF":
            out += '""'  # a hex digit right after an escape would join it
        after_escape = False
        if c == '"' or c == "\\":
            out += "\\" + c
        elif c == "\t":
            out += "\\t"
        elif 0x20 <= byte < 0x7F:
            out += c
        else:
            out += f"\\x{byte:02X}"
            after_escape = True
    return out + '"'


def table_lines():
    rng = random.Random(20240521)
    lines = []
    for ra in (True, False):
        for _ in range(CASES_PER_AXIS):
            if ra:
                text, parts, astropy_text = ra_case(rng)
                negative = False
            else:
                text, negative, parts, astropy_text = dec_case(rng)
            exact = exact_degrees(ra, negative, parts)
            theirs = Angle(astropy_text or text, unit=u.hourangle if ra else u.deg).deg
            if abs(exact - theirs) > TOLERANCE_DEG:
                raise SystemExit(f"astropy reads {text!r} as {theirs!r}, the exact reading is {exact!r}")
            axis = "AngleAxis::Ra" if ra else "AngleAxis::Dec"
            lines.append(f"{{{axis}, {c_string(text)}, {float(exact).hex()}, {theirs!r}}},")
    return lines


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as stored:
            stored_lines = [line.rstrip("\n") for line in stored if line.startswith("{")]
        fresh = table_lines()
        if len(stored_lines) != len(fresh):
            raise SystemExit(f"{sys.argv[2]}: {len(stored_lines)} cases where astropy's table has {len(fresh)}")
        for old, new in zip(stored_lines, fresh):
            # The text and the exact value must be the same; astropy's own value to the tolerance.
            old_head, old_theirs = old.rsplit(", ", 1)
            new_head, new_theirs = new.rsplit(", ", 1)
            if old_head != new_head or abs(float(old_theirs.rstrip("},")) - float(new_theirs.rstrip("},"))) > TOLERANCE_DEG:
                raise SystemExit(f"{sys.argv[2]}: stored {old}\n  but astropy now gives {new}")
        print(f"{len(fresh)} cases agree with astropy")
        return
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    lines = table_lines()
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("// Written by tests/sexagesimal_astropy.py: {axis, text, exact degrees, astropy's degrees}.\n")
        out.write("\n".join(lines) + "\n")


main()
