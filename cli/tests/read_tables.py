#!/usr/bin/python3
"""The tables malvoran-cli writes, read back by the readers astronomers use: astropy's
Table.read for tsv, csv, ecsv and votable, and STILTS tpipe for csv and votable. Checks the
column names, types, units, nulls, citation and a few values of an xmatch, a cone and an id
--batch table, and prints how many checks ran over how many tables.

    read_tables.py MALVORAN_CLI INPUT_FOLDER WORK_FOLDER BLOB

BLOB is the embedded catalogue as a file: given with --catalog it is credited as Tycho-2, while
the embedded one is credited as its --version says (the sample sky as made-up stars).
"""
import os
import re
import subprocess
import sys
import warnings

from astropy.table import Table

failures = []
checks_run = 0
tables_read = []


def check(condition, what):
    global checks_run
    checks_run += 1
    if not condition:
        failures.append(what)


cli, inputs, work, blob = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
os.makedirs(work, exist_ok=True)

STAR_COLUMNS = ["TYC", "HIP", "RA_ICRS_deg", "Dec_ICRS_deg", "BT_mag", "VT_mag", "PM_RAcosDec_mas_yr", "PM_Dec_mas_yr"]
XMATCH_COLUMNS = ["name", "RA", "Dec", "note"] + STAR_COLUMNS + ["Separation_arcsec"]
EXPORT_COLUMNS = STAR_COLUMNS[:6] + ["Separation_arcmin"] + STAR_COLUMNS[6:]
ASTROPY_FORMAT = {"tsv": "ascii.tab", "csv": "ascii.csv", "ecsv": "ascii.ecsv", "votable": "votable"}
UNITS = {"RA_ICRS_deg": "deg", "Dec_ICRS_deg": "deg", "BT_mag": "mag", "VT_mag": "mag",
         "PM_RAcosDec_mas_yr": "mas / yr", "PM_Dec_mas_yr": "mas / yr", "Separation_arcsec": "arcsec",
         "Separation_arcmin": "arcmin"}


def write_table(name, fmt, arguments):
    path = os.path.join(work, f"{name}.{fmt}")
    with open(path, "wb") as out:
        done = subprocess.run([cli, "--format", fmt] + arguments, cwd=inputs, stdout=out, stderr=subprocess.PIPE)
    check(done.returncode == 0, f"{name} {fmt}: exit {done.returncode}: {done.stderr.decode()}")
    return path


def is_null(column, row):
    return bool(getattr(column, "mask", [False] * (row + 1))[row])


def read_with_astropy(path, fmt):
    # Any warning of a reader about the table is a fault of the table.
    tables_read.append(f"astropy {os.path.basename(path)}")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return Table.read(path, format=ASTROPY_FORMAT[fmt])


CITATION_CODE = "2000A&A...355L..27H"  # the catalogue's bibcode, which every citation holds


SAMPLE_SKY_NOTE = "generated sample sky: made-up stars in the format of the Tycho-2 catalogue, not real stars"


def votable_info(path, name):
    """The value of the named INFO of the VOTable's resource, as astropy's parser reads it."""
    from astropy.io.votable import parse
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        resource = parse(path).resources[0]
    return next((info.value for info in resource.infos if info.name == name), "")


def check_credit(label, fmt, path, table, sample_sky):
    """Tycho-2's citation, or for the sample sky a note that its stars are made up and no
    citation: in the ECSV header's meta, in the VOTable as its resource's INFO."""
    if fmt == "ecsv":
        if sample_sky:
            check(table.meta.get("catalogue") == SAMPLE_SKY_NOTE and "citation" not in table.meta,
                  f"{label}: sample-sky note in {table.meta}")
        else:
            check(CITATION_CODE in table.meta.get("citation", ""), f"{label}: citation in {table.meta}")
    if fmt == "votable":
        citation = votable_info(path, "citation")
        if sample_sky:
            note = votable_info(path, "catalogue")
            check(note == SAMPLE_SKY_NOTE and not citation, f"{label}: catalogue INFO {note!r}, citation {citation!r}")
        else:
            check(CITATION_CODE in citation, f"{label}: citation INFO {citation!r}")


version = subprocess.run([cli, "--version"], capture_output=True, text=True).stdout
embeds_sample_sky = ": generated sample sky, not real stars;" in version
print(f"checking the tables of {version.strip()}")


for fmt in ["tsv", "csv", "ecsv", "votable"]:
    # xmatch with every kind of null: a star without HIP, BT or motion, a target without star.
    t = read_with_astropy(write_table("xmatch", fmt, ["xmatch", "--keep-unmatched", "targets.csv"]), fmt)
    label = f"astropy, xmatch {fmt}"
    check(t.colnames == XMATCH_COLUMNS, f"{label}: columns {t.colnames}")
    check(len(t) == 6, f"{label}: {len(t)} rows")
    check(t["HIP"].dtype.kind == "i", f"{label}: HIP is {t['HIP'].dtype}")
    check(list(t["HIP"][:2]) == [1007, 103542], f"{label}: HIP {list(t['HIP'][:2])}")
    check(all(is_null(t["HIP"], r) for r in (2, 3, 4, 5)), f"{label}: HIP nulls")
    check(t["RA_ICRS_deg"].dtype.kind == "f" and t["RA_ICRS_deg"][0] == 3.14142312, f"{label}: RA")
    check(str(t["TYC"][0]) == "TYC 9502-209-1", f"{label}: TYC {t['TYC'][0]}")
    check(t["BT_mag"].dtype.kind == "f" and is_null(t["BT_mag"], 2) and not is_null(t["BT_mag"], 3),
          f"{label}: BT nulls")
    check(is_null(t["PM_RAcosDec_mas_yr"], 2) and abs(t["PM_Dec_mas_yr"][1] + 9.5) < 1e-6, f"{label}: motions")
    check(is_null(t["Separation_arcsec"], 5) and abs(t["Separation_arcsec"][4] - 1.0) < 1e-9, f"{label}: separation")
    check(str(t["note"][2]) == 'no BT, no motion "at all"', f"{label}: note {t['note'][2]!r}")
    if fmt in ("ecsv", "votable"):
        for name, unit in UNITS.items():
            if name in t.colnames:
                check(str(t[name].unit) == unit, f"{label}: unit of {name} is {t[name].unit}")
    check_credit(label, fmt, os.path.join(work, f"xmatch.{fmt}"), t, embeds_sample_sky)
    if fmt in ("ecsv", "votable"):
        # The same table from the blob given as a file, which is credited as Tycho-2.
        path = write_table("xmatch_catalog_file", fmt, ["xmatch", "--catalog", blob, "targets.csv"])
        check_credit(f"{label} --catalog", fmt, path, read_with_astropy(path, fmt), False)

    # cone and id --batch tables: the export's columns, the query first in a batch.
    t = read_with_astropy(write_table("cone", fmt, ["cone", "314.5812", "-78.2035", "0.01"]), fmt)
    label = f"astropy, cone {fmt}"
    check(t.colnames == EXPORT_COLUMNS, f"{label}: columns {t.colnames}")
    check(len(t) == 3 and list(t["HIP"]) == [103542] * 3, f"{label}: HIP {list(t['HIP'])}")
    check(t["Separation_arcmin"].dtype.kind == "f" and t["Separation_arcmin"][0] < t["Separation_arcmin"][2],
          f"{label}: separations")
    t = read_with_astropy(write_table("batch", fmt, ["id", "--batch", "ids.txt", "--keep-unmatched"]), fmt)
    label = f"astropy, id --batch {fmt}"
    check(t.colnames == ["Query"] + EXPORT_COLUMNS, f"{label}: columns {t.colnames}")
    check(str(t["Query"][1]) == "HIP 103542" and t["HIP"][1] == 103542, f"{label}: row 1")
    # The query no star carries: its star columns are nulls. A VOTable has no null of a text cell
    # but the empty one, which astropy reads as the empty string (STILTS as a null, below).
    if fmt == "votable":
        check(not is_null(t["TYC"], 5) and str(t["TYC"][5]) == "", f"{label}: TYC 1-1-1 has no star: {t['TYC'][5]!r}")
    else:
        check(is_null(t["TYC"], 5), f"{label}: TYC 1-1-1 has no star, yet TYC reads {t['TYC'][5]!r}")
    check(all(is_null(t[c], 5) for c in EXPORT_COLUMNS[1:]), f"{label}: TYC 1-1-1's other star columns not null")
    check(all(is_null(t["Separation_arcmin"], r) for r in range(len(t))), f"{label}: separations null")

# With Tycho-2 Supplement 1 (when the program carries it): the two last columns, Catalogue and
# Hp_mag (in mag), Hp only on supplement rows. Any field holds main stars; this one, around the
# brightest star of the sample supplement, holds supplement stars too.
carries_supplement = subprocess.run([cli, "cone", "--supplement", "1", "2", "0.01"], cwd=inputs,
                                    capture_output=True).returncode == 0
for fmt in ["ecsv", "votable"] if carries_supplement else []:
    t = read_with_astropy(write_table("supplement", fmt, ["cone", "155.5", "-55.9", "0.5", "--supplement"]), fmt)
    label = f"astropy, cone --supplement {fmt}"
    check(t.colnames == EXPORT_COLUMNS + ["Catalogue", "Hp_mag"], f"{label}: columns {t.colnames}")
    check(str(t["Hp_mag"].unit) == "mag" and t["Hp_mag"].dtype.kind == "f", f"{label}: Hp_mag {t['Hp_mag'].unit}")
    sources = [str(v) for v in t["Catalogue"]]
    check(set(sources) <= {"main", "suppl1"} and "main" in sources, f"{label}: catalogues {set(sources)}")
    check(all(is_null(t["Hp_mag"], r) for r in range(len(t)) if sources[r] == "main"), f"{label}: Hp of main stars")
    with_hp = [r for r in range(len(t)) if not is_null(t["Hp_mag"], r)]
    check(all(sources[r] == "suppl1" and is_null(t["VT_mag"], r) for r in with_hp), f"{label}: stars with Hp")

# Text beyond ASCII: a unicodeChar column in votable, read back as written.
for fmt in ["ecsv", "votable"]:
    t = read_with_astropy(write_table("utf8", fmt, ["xmatch", "utf8_names.csv"]), fmt)
    check(str(t["name"][0]) == "\u00c9toile \u00f1", f"astropy, UTF-8 names {fmt}: {t['name'][0]!r}")

# Names and values of targets that astropy may not read back: each is refused before anything
# is written ("FILE:LINE: column NAME: reason", exit 2), or read back by astropy unchanged.
import csv
from astropy.io import ascii as astropy_ascii  # noqa: F401 (the readers register themselves)

# (Blanks around a value are no case: astropy trims them in both formats, and they are written
# as read, for csv and tsv.)
HOSTILE = [("name", v) for v in ["a\u2028b", "a\u2029b", "a\u0085b", "#1", "back\\slash", "a\x7fb", "a\u0080b",
                                  "a\rb", 'qu"ote', "tab\there", "-"]] + \
          [(n, "v") for n in ["a\x7fb", "a\u0085b", "a\u009fb", "a\u2028b", "Separation_arcsec", "TYC", "", " padded",
                              "padded ", "back\\slash", "#1", 'qu"ote', "name two"]]
for case, (name, value) in enumerate(HOSTILE):
    source = os.path.join(work, f"hostile_{case}.csv")
    with open(source, "w", newline="", encoding="utf-8") as out:
        csv.writer(out, lineterminator="\n").writerows([[name, "ra", "dec"], [value, "3.14142312", "-88.36287286"]])
    for fmt in ["ecsv", "votable"]:
        label = f"hostile {fmt} name {name!r} value {value!r}"
        done = subprocess.run([cli, "xmatch", source, "--format", fmt], capture_output=True)
        if done.returncode != 0:
            message = done.stderr.decode("utf-8", "replace")
            check(done.returncode == 2 and done.stdout == b"" and re.match(rf"{re.escape(source)}:[12]: column ", message),
                  f"{label}: exit {done.returncode}, {message!r}")
            continue
        path = os.path.join(work, f"hostile_{case}.{fmt}")
        with open(path, "wb") as out:
            out.write(done.stdout)
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("error")
                extra = {"use_names_over_ids": True} if fmt == "votable" else {}
                t = Table.read(path, format=ASTROPY_FORMAT[fmt], **extra)
            check(t.colnames[:3] == [name, "ra", "dec"] and str(t[name][0]) == value and len(t) == 1,
                  f"{label}: astropy reads {t.colnames[:3]}, {[str(x) for x in t[t.colnames[0]]]}")
        except Exception as error:  # noqa: BLE001 (any failure to read is the table's fault)
            check(False, f"{label}: astropy cannot read it: {error}")

# The VOTable's own words: UCDs, the coordinate system and the citation.
vot = open(os.path.join(work, "xmatch.votable"), encoding="utf-8").read()
for ucd in ["meta.id;meta.main", "pos.eq.ra;meta.main", "pos.eq.dec;meta.main", "phot.mag;em.opt.B",
            "phot.mag;em.opt.V", "pos.pm;pos.eq.ra", "pos.pm;pos.eq.dec", "pos.angDistance"]:
    check(f'ucd="{ucd}"' in vot, f"votable: UCD {ucd}")
check('<VOTABLE version="1.4"' in vot, "votable: version")
cited = open(os.path.join(work, "xmatch_catalog_file.votable"), encoding="utf-8").read()
check(("2000A&amp;A...355L..27H" in vot) != embeds_sample_sky and "2000A&amp;A...355L..27H" in cited,
      "votable: the citation, unless the stars are the sample sky's")
from astropy.io.votable import parse
with warnings.catch_warnings():
    warnings.simplefilter("error")
    fields = {f.name: f for f in parse(os.path.join(work, "xmatch.votable")).get_first_table().fields}
check(fields["RA_ICRS_deg"].ucd == "pos.eq.ra;meta.main" and fields["HIP"].datatype == "int", "votable: fields")

# STILTS reads csv and votable: types, units and the nulls.
for fmt in ["csv", "votable"]:
    path = os.path.join(work, f"xmatch.{fmt}")
    tables_read.append(f"STILTS {os.path.basename(path)}")
    meta = subprocess.run(["stilts", "tpipe", f"in={path}", f"ifmt={fmt}", "omode=meta"], capture_output=True,
                          text=True)
    check(meta.returncode == 0, f"STILTS {fmt}: {meta.stderr}")
    kinds = dict(re.findall(r"^\s*\d+: (\w+)\((\w+)\)", meta.stdout, re.M))
    label = f"STILTS, xmatch {fmt}"
    check(list(kinds) == XMATCH_COLUMNS, f"{label}: columns {list(kinds)}")
    check(kinds.get("HIP") in ("Short", "Integer", "Long"), f"{label}: HIP is {kinds.get('HIP')}")
    check(kinds.get("RA_ICRS_deg") == "Double" and kinds.get("TYC") == "String", f"{label}: types {kinds}")
    if fmt == "votable":
        check("RA_ICRS_deg(Double)/deg" in meta.stdout and "PM_Dec_mas_yr(Float)/mas/yr" in meta.stdout,
              f"{label}: units")
    values = subprocess.run(["stilts", "tpipe", f"in={path}", f"ifmt={fmt}", "cmd=keepcols 'name TYC HIP BT_mag'",
                             "ofmt=csv"], capture_output=True, text=True)
    rows = values.stdout.splitlines()
    check(rows[:4] == ["name,TYC,HIP,BT_mag", "rec0,TYC 9502-209-1,1007,7.283", "trio,TYC 9325-1020-1,103542,8.902",
                       "nulls,TYC 9227-1028-1,,"], f"{label}: values {rows[:4]}")
    check(rows[-1] == "empty sky,,,", f"{label}: the target without a star {rows[-1:]}")
    # Nulls as STILTS sees them: the text and number cells of the target without a star.
    nulls = subprocess.run(["stilts", "tpipe", f"in={path}", f"ifmt={fmt}", "cmd=keepcols 'name TYC HIP BT_mag'",
                            "cmd=addcol tyc_null NULL_TYC", "cmd=addcol hip_null NULL_HIP", "ofmt=csv"],
                           capture_output=True, text=True).stdout.splitlines()
    check(nulls[1:2] == ["rec0,TYC 9502-209-1,1007,7.283,false,false"] and nulls[-1:] == ["empty sky,,,,true,true"],
          f"{label}: nulls {nulls[1:2]} ... {nulls[-1:]}")

for failure in failures:
    print("FAILED:", failure)
print(f"{checks_run} checks over {len(tables_read)} tables read ({', '.join(tables_read)}): "
      f"{checks_run - len(failures)} held, {len(failures)} failed")
sys.exit(1 if failures else 0)
