#!/usr/bin/python3
"""Checks a finder chart of malvoran-cli against the cone table of the same program (at
another epoch, against its xmatch --epoch --all table for the centre).

    check_chart.py --program EXE [--emulator RUNNER] --work-dir DIR [--render]
                   [--same-as NATIVE_EXE] [--also-to-file] [--expect-both-sides-of-ra-0]
                   [--expect-one-magnitude-only] -- RA DEC RADIUS [options]

Runs `EXE cone RA DEC RADIUS` for the matches and `EXE chart RA DEC RADIUS [options]` for the
chart, parses the chart as XML and checks it: one disc per match in the table's order, each
tooltip exact, each disc where the gnomonic projection (computed here on its own, from the
table's positions) puts it, east to the left, the labels of the brightest stars clear of each
other and of the centre mark, the title, scale bar, compass and credit. --render draws the SVG
with rsvg-convert and checks the picture; --same-as runs a second program (the native build,
when EXE is the Windows one) and wants the same bytes.
"""

import argparse
import glob
import math
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import Image

SVG = "{http://www.w3.org/2000/svg}"
WIDTH, HEIGHT = 800, 930
TYCHO2_CREDIT = "Tycho-2, H\u00f8g et al. (2000), CDS I/259"
SAMPLE_SKY_CREDIT = "Generated sample sky, not real stars"
MAS = math.pi / (180 * 3600 * 1000)
POSITION_TOLERANCE = 0.006  # coordinates are written with two decimals
LABEL_FONT_SIZE = 12.0
DIGIT_WIDTH = 0.64 * LABEL_FONT_SIZE  # DejaVu Sans digits, the widest of the usual fonts
DIGIT_HEIGHT = 0.73 * LABEL_FONT_SIZE

failures = []


def fail(message):
    failures.append(message)


def run(command, what):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0 or done.stderr:
        sys.exit("%s: exit %d, stderr %r" % (what, done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout


def read_table(text):
    lines = text.decode("utf-8").split("\n")
    header = lines[0].split("\t")
    assert lines[-1] == "", "the table ends with a line end"
    return [dict(zip(header, line.split("\t"))) for line in lines[1:-1]]


def magnitude_text(row):
    return row["VT_mag"] or row["BT_mag"] or row.get("Hp_mag", "")


def from_supplement(row):
    return row.get("Catalogue") == "suppl1"


def milli(text):
    """A magnitude of the table in thousandths, exactly as written."""
    negative = text.startswith("-")
    whole, _, decimals = text.lstrip("-").partition(".")
    value = int(whole) * 1000 + int((decimals + "000")[:3])
    return -value if negative else value


def expected_tooltip(row):
    parts = [row["TYC"]]
    if row["HIP"]:
        parts.append("HIP " + row["HIP"])
    if row["BT_mag"]:
        parts.append("BT " + row["BT_mag"])
    if row["VT_mag"]:
        parts.append("VT " + row["VT_mag"])
    if from_supplement(row):
        if row["Hp_mag"]:
            parts.append("Hp " + row["Hp_mag"])
        parts.append("Supplement 1")
    parts.append(row.get("Separation_arcmin", "") + "\u2032 from the centre")
    return ", ".join(parts)


def tooltip_matches(text, row):
    """The tooltip as the table row says it. A row of xmatch gives the separation in arcseconds
    to four decimals: the tooltip's arcminutes to three must lie within rounding of it."""
    if "Separation_arcmin" in row:
        return text == expected_tooltip(row)
    head, _, separation = (text or "").rpartition(", ")
    wanted_head = expected_tooltip(dict(row, Separation_arcmin="")).rpartition(", ")[0]
    suffix = "\u2032 from the centre"
    if head != wanted_head or not separation.endswith(suffix):
        return False
    arcmin = float(separation[:-len(suffix)])
    return abs(arcmin - float(row["Separation_arcsec"]) / 60) <= 0.0005 + 0.00005 / 60 + 1e-12


def unit_vector(ra, dec):
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def position_at_epoch(row, years):
    """RA and Dec (radians) of the star `years` after J2000: the unit vector plus the
    proper-motion velocity times the years, made unit again; no motion, no change."""
    ra, dec = math.radians(float(row["RA_ICRS_deg"])), math.radians(float(row["Dec_ICRS_deg"]))
    if not row["PM_RAcosDec_mas_yr"] or years == 0:
        return ra, dec
    p = unit_vector(ra, dec)
    east = (-math.sin(ra), math.cos(ra), 0.0)
    north = (-math.sin(dec) * math.cos(ra), -math.sin(dec) * math.sin(ra), math.cos(dec))
    de, dn = float(row["PM_RAcosDec_mas_yr"]) * MAS * years, float(row["PM_Dec_mas_yr"]) * MAS * years
    moved = [p[i] + de * east[i] + dn * north[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in moved))
    x, y, z = (c / length for c in moved)
    return math.atan2(y, x), math.asin(max(-1.0, min(1.0, z)))


def gnomonic(ra, dec, ra0, dec0):
    """Standard coordinates (xi east, eta north) of (ra, dec) on the plane touching (ra0, dec0)."""
    d = math.sin(dec) * math.sin(dec0) + math.cos(dec) * math.cos(dec0) * math.cos(ra - ra0)
    xi = math.cos(dec) * math.sin(ra - ra0) / d
    eta = (math.sin(dec) * math.cos(dec0) - math.cos(dec) * math.sin(dec0) * math.cos(ra - ra0)) / d
    return xi, eta


def sexagesimal_ra(ra_deg):
    tenths = int(math.floor(ra_deg * 2400 + 0.5)) % 864000
    return "%dh %02dm %02d.%ds" % (tenths // 36000, tenths // 600 % 60, tenths // 10 % 60, tenths % 10)


def sexagesimal_dec(dec_deg):
    seconds = int(math.floor(abs(dec_deg) * 3600 + 0.5))
    sign = "\u2212" if dec_deg < 0 and seconds else "+"
    return "%s%d\u00b0 %02d\u2032 %02d\u2033" % (sign, seconds // 3600, seconds // 60 % 60, seconds % 60)


def label_box(element):
    x, y = float(element.get("x")), float(element.get("y"))
    return (x, y - DIGIT_HEIGHT, x + DIGIT_WIDTH * len(element.text), y)


def boxes_overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def distance_to_box(x, y, box):
    dx = max(box[0] - x, 0.0, x - box[2])
    dy = max(box[1] - y, 0.0, y - box[3])
    return math.hypot(dx, dy)


def group(root, name):
    found = root.find(".//%sg[@id='%s']" % (SVG, name))
    if found is None:
        fail("no group %s" % name)
        return ET.Element("g")
    return found


def line_ends(element):
    return [float(element.get(k)) for k in ("x1", "y1", "x2", "y2")]


def map_frame(root):
    """The map's frame as the chart draws it, the rectangle of group "field": left, top, right,
    bottom."""
    rect = group(root, "field").find(SVG + "rect")
    if rect is None:
        fail("no frame rectangle in group field")
        return (0.0, 0.0, float(WIDTH), float(HEIGHT))
    x, y, w, h = (float(rect.get(k)) for k in ("x", "y", "width", "height"))
    return (x, y, x + w, y + h)


def check_chart(svg_bytes, rows, ra0_deg, dec0_deg, radius_deg, epoch, labels, dark, expected_credit):
    root = ET.fromstring(svg_bytes)
    if root.tag != SVG + "svg" or root.get("version") != "1.1":
        fail("not an SVG 1.1 document: %s %s" % (root.tag, root.get("version")))
    if (root.get("width"), root.get("height"), root.get("viewBox")) != (str(WIDTH), str(HEIGHT), "0 0 %d %d" % (WIDTH, HEIGHT)):
        fail("size %s x %s, viewBox %s" % (root.get("width"), root.get("height"), root.get("viewBox")))
    frame = map_frame(root)
    if not (0 <= frame[0] < frame[2] <= WIDTH and 0 <= frame[1] < frame[3] <= HEIGHT):
        fail("the map's frame %s does not lie on the %d x %d chart" % (frame, WIDTH, HEIGHT))

    circle = root.find(".//%scircle[@id='search-circle']" % SVG)
    cx, cy, big_r = (float(circle.get(k)) for k in ("cx", "cy", "r"))
    if not (frame[0] <= cx - big_r and cx + big_r <= frame[2] and frame[1] <= cy - big_r and cy + big_r <= frame[3]):
        fail("the search circle (%.2f, %.2f, r %.2f) leaves the map's frame %s" % (cx, cy, big_r, frame))
    scale = big_r / math.tan(math.radians(radius_deg))  # chart units per unit of the plane
    ra0, dec0 = math.radians(ra0_deg), math.radians(dec0_deg)
    years = (epoch - 2000.0) if epoch is not None else 0.0

    # One disc per match, in the table's order, each with its exact tooltip and position.
    discs = list(group(root, "stars"))
    if len(discs) != len(rows):
        fail("%d discs for %d matches" % (len(discs), len(rows)))
    worst = 0.0
    east_seen = west_seen = 0
    for i, (disc, row) in enumerate(zip(discs, rows)):
        if disc.tag != SVG + "circle":
            fail("star %d is a %s" % (i, disc.tag))
            continue
        title = disc.find(SVG + "title")
        if title is None or not tooltip_matches(title.text, row):
            fail("star %d tooltip %r, expected %r" % (i, None if title is None else title.text, expected_tooltip(row)))
        ra, dec = position_at_epoch(row, years)
        xi, eta = gnomonic(ra, dec, ra0, dec0)
        x, y = float(disc.get("cx")), float(disc.get("cy"))
        error = max(abs(x - (cx - xi * scale)), abs(y - (cy - eta * scale)))
        worst = max(worst, error)
        if error > POSITION_TOLERANCE:
            fail("star %d (%s) at %.3f, %.3f; the projection puts it at %.3f, %.3f"
                 % (i, row["TYC"], x, y, cx - xi * scale, cy - eta * scale))
        # East (RA larger, within half a turn) is to the left of the centre, west to the right.
        towards_east = math.sin(ra - ra0) * math.cos(dec)
        if abs(towards_east) * scale > 0.01:
            if (towards_east > 0) != (x < cx):
                fail("star %d (%s) is %s of the centre but drawn at x %.2f, centre %.2f"
                     % (i, row["TYC"], "east" if towards_east > 0 else "west", x, cx))
            east_seen += towards_east > 0
            west_seen += towards_east < 0
    # Each supplement star, and only those, ringed: a circle of ink around its disc, clear of it.
    ringed = [disc for disc, row in zip(discs, rows) if from_supplement(row)]
    ring_group = root.find(".//%sg[@id='supplement-rings']" % SVG)
    rings = [] if ring_group is None else list(ring_group)
    if len(rings) != len(ringed):
        fail("%d supplement rings for %d supplement stars" % (len(rings), len(ringed)))
    for ring, disc in zip(rings, ringed):
        if (ring.get("cx"), ring.get("cy")) != (disc.get("cx"), disc.get("cy")) or float(ring.get("r")) <= float(disc.get("r")) + 1:
            fail("the ring at %s, %s, r %s does not circle its disc (r %s)" % (ring.get("cx"), ring.get("cy"), ring.get("r"), disc.get("r")))
    key = root.find(".//%sg[@id='supplement-key']" % SVG)
    if (key is not None) != bool(ringed):
        fail("the legend %s the ringed discs although %d are drawn" % ("explains" if key is not None else "does not explain", len(ringed)))
    # Brighter is bigger.
    sized = sorted((milli(magnitude_text(row)), float(disc.get("r"))) for disc, row in zip(discs, rows) if magnitude_text(row))
    for (m1, r1), (m2, r2) in zip(sized, sized[1:]):
        if r2 > r1 + 1e-9:
            fail("a star of magnitude %.3f has a bigger disc (%.2f) than one of %.3f (%.2f)" % (m2 / 1000, r2, m1 / 1000, r1))

    # The labels: the brightest stars, brightest first, magnitude x 10, next to their star,
    # clear of each other and of the centre cross.
    brightest = sorted((i for i, row in enumerate(rows) if magnitude_text(row)),
                       key=lambda i: (milli(magnitude_text(rows[i])), not from_supplement(rows[i]), i))[:labels]
    texts = list(group(root, "labels"))
    if len(texts) != len(brightest):
        fail("%d labels for the %d brightest stars" % (len(texts), len(brightest)))
    cross = [line_ends(l) for l in group(root, "centre-mark")]
    cross_box = (min(min(c[0], c[2]) for c in cross), min(min(c[1], c[3]) for c in cross),
                 max(max(c[0], c[2]) for c in cross), max(max(c[1], c[3]) for c in cross))
    if abs((cross_box[0] + cross_box[2]) / 2 - cx) > 1e-9 or abs((cross_box[1] + cross_box[3]) / 2 - cy) > 1e-9:
        fail("the centre cross is not centred on the search circle")
    boxes = []
    for element, star in zip(texts, brightest):
        m = milli(magnitude_text(rows[star]))
        wanted = str((m + 50) // 100)
        if element.text != wanted:
            fail("label %r for the star of magnitude %s, expected %r" % (element.text, magnitude_text(rows[star]), wanted))
        box = label_box(element)
        disc = discs[star]
        gap = distance_to_box(float(disc.get("cx")), float(disc.get("cy")), box) - float(disc.get("r"))
        if not 0 <= gap <= 22:
            fail("label %r stands %.1f from its star's edge" % (element.text, gap))
        if boxes_overlap(box, cross_box):
            fail("label %r overlaps the centre cross" % element.text)
        if not (frame[0] <= box[0] and box[2] <= frame[2] and frame[1] <= box[1] and box[3] <= frame[3]):
            fail("label %r leaves the map %s: %s" % (element.text, frame, box))
        for other_text, other in boxes:
            if boxes_overlap(box, other):
                fail("labels %r and %r overlap" % (element.text, other_text))
        boxes.append((element.text, box))

    # Title: centre in both forms, radius, epoch.
    title = [t.text for t in group(root, "title")]
    first = "RA %s, Dec %s" % (sexagesimal_ra(ra0_deg), sexagesimal_dec(dec0_deg))
    if not title or title[0] != first:
        fail("title %r, expected %r" % (title[:1], first))
    second = title[1] if len(title) > 1 else ""
    wanted_epoch = "stars at epoch %g" % epoch if epoch is not None else "positions J2000"
    for piece in ("radius %g\u00b0" % radius_deg, "%d star" % len(rows), wanted_epoch):
        if piece not in second:
            fail("second title line %r lacks %r" % (second, piece))

    # Scale bar: a round length, drawn to the chart's scale at the centre.
    bar = group(root, "scale-bar")
    bar_lines = [line_ends(l) for l in bar.findall(SVG + "line")]
    bar_text = bar.find(SVG + "text").text
    rounds = {"0.1\u2032": 0.1, "0.2\u2032": 0.2, "0.5\u2032": 0.5, "1\u2032": 1, "2\u2032": 2, "5\u2032": 5,
              "10\u2032": 10, "15\u2032": 15, "20\u2032": 20, "30\u2032": 30, "1\u00b0": 60, "2\u00b0": 120, "5\u00b0": 300}
    if bar_text not in rounds:
        fail("scale bar %r is not a round length" % bar_text)
    else:
        length = bar_lines[0][2] - bar_lines[0][0]
        wanted = math.radians(rounds[bar_text] / 60) * scale
        if abs(length - wanted) > 0.01:
            fail("scale bar %s is %.2f long, expected %.2f" % (bar_text, length, wanted))
        if not 0.1 * big_r <= length <= 0.4 * big_r:
            fail("scale bar %s is %.1f long for a circle of %.1f" % (bar_text, length, big_r))

    # Compass: N points up, E points left.
    compass = group(root, "compass")
    arrows = [line_ends(l) for l in compass.findall(SVG + "line")]
    letters = [t.text for t in compass.findall(SVG + "text")]
    if letters != ["N", "E"] or len(arrows) != 2:
        fail("compass %r" % letters)
    else:
        n, e = arrows
        if not (n[0] == n[2] and n[3] < n[1]):
            fail("the N arrow does not point up: %s" % n)
        if not (e[1] == e[3] and e[2] < e[0]):
            fail("the E arrow does not point left: %s" % e)

    credit = root.find(".//%stext[@id='credit']" % SVG)
    if credit is None or credit.text != expected_credit:
        fail("credit %r" % (None if credit is None else credit.text))

    background = root.find(".//%srect[@id='background']" % SVG).get("fill")
    if background != ("#000000" if dark else "#ffffff"):
        fail("background %s" % background)
    return {"discs": discs, "worst": worst, "east": east_seen, "west": west_seen, "root": root, "rows": rows}


def check_rendering(svg_path, png_path, chart, dark):
    subprocess.run(["rsvg-convert", "--format=png", "--output", png_path, svg_path], check=True)
    with Image.open(png_path) as png:
        picture = png.convert("RGB")
    width, height = picture.size
    if (width, height) != (WIDTH, HEIGHT):
        fail("rendered %d x %d, expected %d x %d" % (width, height, WIDTH, HEIGHT))
        return

    def pixel(x, y):
        return picture.getpixel((int(x), int(y)))

    def is_ink(rgb):
        # Black on white, or red on black.
        return max(rgb) < 110 if not dark else rgb[0] > 90 and rgb[1] < 60 and rgb[2] < 60

    background = (0, 0, 0) if dark else (255, 255, 255)
    if pixel(3, 3) != background or pixel(WIDTH - 3, HEIGHT - 3) != background:
        fail("the corners are not the background colour: %s %s" % (pixel(3, 3), pixel(WIDTH - 3, HEIGHT - 3)))
    ink = sum(1 for rgb in picture.getdata() if is_ink(rgb))
    if ink < 2000:
        fail("only %d pixels of ink: the picture is nearly blank" % ink)
    # The centre of every disc of radius 2 or more is ink, unless a label (with its halo) was
    # put over it, as a crowded field allows.
    labels = [label_box(t) for t in group(chart["root"], "labels")]
    for disc in chart["discs"]:
        x, y = float(disc.get("cx")), float(disc.get("cy"))
        if float(disc.get("r")) >= 2 and all(distance_to_box(x, y, b) > 2 for b in labels):
            rgb = pixel(float(disc.get("cx")), float(disc.get("cy")))
            if not is_ink(rgb):
                fail("the disc at %s, %s rendered as %s" % (disc.get("cx"), disc.get("cy"), rgb))
                break
    print("rendered %d x %d, %d pixels of ink" % (width, height, ink))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--render", action="store_true")
    parser.add_argument("--same-as")
    parser.add_argument("--expect-both-sides-of-ra-0", action="store_true")
    parser.add_argument("--also-to-file", action="store_true")
    parser.add_argument("--expect-one-magnitude-only", action="store_true")
    parser.add_argument("--without-supplement", action="store_true")
    parser.add_argument("chart", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    chart_args = args.chart[1:] if args.chart[:1] == ["--"] else args.chart
    # The options and the three values, wherever the options stand.
    values, options, i = [], [], 0
    while i < len(chart_args):
        if chart_args[i] in ("--dark", "--no-supplement"):
            options.append(chart_args[i])
        elif chart_args[i].startswith("--"):
            options += chart_args[i:i + 2]
            i += 1
        else:
            values.append(chart_args[i])
        i += 1
    ra, dec, radius = (float(v.replace(",", ".")) for v in values)
    epoch = float(options[options.index("--epoch") + 1].replace(",", ".")) if "--epoch" in options else None
    labels = int(options[options.index("--labels") + 1]) if "--labels" in options else 10
    dark = "--dark" in options
    os.makedirs(args.work_dir, exist_ok=True)
    emulator = [args.emulator] if args.emulator else []

    # The chart draws Supplement 1's stars unless told not to: its table is the one with them.
    supplement = [] if "--no-supplement" in options or args.without_supplement else ["--supplement"]
    if epoch is None:
        rows = read_table(run(emulator + [args.program, "cone"] + supplement + values, "cone"))
    else:
        # At another epoch the chart holds the stars whose carried positions lie in the cone:
        # those xmatch --epoch --all pairs with the centre as its one target.
        targets = os.path.join(args.work_dir, "centre.tsv")
        with open(targets, "w") as f:
            f.write("ra\tdec\n%r\t%r\n" % (ra, dec))
        given = "Z:" + targets if args.emulator else targets
        epoch_text = options[options.index("--epoch") + 1]
        rows = read_table(run(emulator + [args.program, "xmatch", "--all", "--epoch", epoch_text] + supplement +
                              ["--radius", repr(radius * 3600), given], "xmatch"))
    # The credit names the catalogue that --version says the program carries.
    version = run(emulator + [args.program, "--version"], "--version").decode("utf-8")
    expected_credit = SAMPLE_SKY_CREDIT if ": generated sample sky, not real stars;" in version else TYCHO2_CREDIT
    svg = run(emulator + [args.program, "chart"] + chart_args, "chart")
    svg_path = os.path.join(args.work_dir, "chart.svg")
    with open(svg_path, "wb") as f:
        f.write(svg)

    chart = check_chart(svg, rows, ra, dec, radius, epoch, labels, dark, expected_credit)
    print("%d stars, %d east and %d west of the centre, largest position difference %.4f"
          % (len(rows), chart["east"], chart["west"], chart["worst"]))
    if args.expect_both_sides_of_ra_0:
        ras = [float(r["RA_ICRS_deg"]) for r in rows]
        if not (any(v < 1 for v in ras) and any(v > 359 for v in ras)):
            fail("the cone does not hold stars on both sides of RA 0")
    if args.expect_one_magnitude_only:
        if not any(bool(r["BT_mag"]) != bool(r["VT_mag"]) for r in rows):
            fail("the cone holds no star with only one magnitude: the case needs another centre")
    if args.render:
        check_rendering(svg_path, os.path.join(args.work_dir, "chart.png"), chart, dark)
    if args.also_to_file:
        # --output writes the same bytes to the file and nothing to standard output.
        # An older file under the name is replaced whole.
        file_path = os.path.join(args.work_dir, "output.svg")
        with open(file_path, "wb") as f:
            f.write(b"an older chart")
        given_path = "Z:" + file_path if args.emulator else file_path  # Wine's drive for the Unix root
        printed = run(emulator + [args.program, "chart"] + chart_args + ["--output", given_path], "chart --output")
        if printed:
            fail("chart --output printed %d bytes" % len(printed))
        if not os.path.exists(file_path) or open(file_path, "rb").read() != svg:
            fail("the file of --output differs from the chart on standard output")
        left_behind = glob.glob(glob.escape(file_path) + "*.part")
        if left_behind:
            fail("chart --output left %s behind" % ", ".join(left_behind))
    if args.same_as:
        if not os.path.exists(args.same_as):
            print("CHART-TEST-SKIPPED: no native program at %s to compare with" % args.same_as)
            sys.exit(77)
        native = run([args.same_as, "chart"] + chart_args, "native chart")
        if native != svg:
            at = next((i for i, (a, b) in enumerate(zip(native, svg)) if a != b), min(len(native), len(svg)))
            fail("the two programs differ from byte %d: %r / %r" % (at, native[at:at + 60], svg[at:at + 60]))
        else:
            print("the same %d bytes from both programs" % len(svg))

    if failures:
        for message in failures[:40]:
            print("FAIL: " + message)
        if len(failures) > 40:
            print("... and %d more" % (len(failures) - 40))
        sys.exit(1)


main()
