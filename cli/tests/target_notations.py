#!/usr/bin/python3
"""xmatch on the same targets written in each notation: sexagesimal RA and Dec columns, split
CDS columns, and ECSV tables that astropy writes (space- and comma-delimited). Each must give
the pairs of the decimal CSV, and an ECSV table its own columns back as astropy reads them.

    target_notations.py MALVORAN_CLI INPUT_FOLDER WORK_FOLDER
"""
import os
import subprocess
import sys
import warnings

from astropy.table import Table

cli, inputs, work = sys.argv[1], sys.argv[2], sys.argv[3]
os.makedirs(work, exist_ok=True)
failures = []
STAR_CELLS = 9  # the star's eight columns and the separation
ARGS = ["--all", "--radius", "3", "--keep-unmatched"]


def xmatch(path):
    done = subprocess.run([cli, "xmatch", path] + ARGS, cwd=inputs, capture_output=True)
    if done.returncode != 0:
        failures.append(f"{path}: exit {done.returncode}: {done.stderr.decode()}")
        return []
    return [line.split("\t") for line in done.stdout.decode().split("\n")[:-1]]


def pairs(rows):
    return [row[-STAR_CELLS:] for row in rows]


decimal = xmatch("targets.csv")
if len(decimal) != 9:  # the header, a row per pair (three for trio) and one unmatched target
    failures.append(f"targets.csv: {len(decimal)} lines")

for twin in ["targets_sexagesimal.csv", "targets_sexagesimal_units.tsv", "targets_split_cds.csv"]:
    if pairs(xmatch(twin)) != pairs(decimal):
        failures.append(f"{twin}: other pairs than targets.csv")

source = Table.read(os.path.join(inputs, "targets.csv"), format="ascii.csv")
for delimiter, label in [(" ", "space"), (",", "comma")]:
    path = os.path.join(work, f"targets_{label}.ecsv")
    source.write(path, format="ascii.ecsv", delimiter=delimiter, overwrite=True)
    rows = xmatch(path)
    if pairs(rows) != pairs(decimal):
        failures.append(f"{label}-delimited ECSV: other pairs than targets.csv")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        table = Table.read(path, format="ascii.ecsv")
    if rows[:1] and rows[0][:-STAR_CELLS] != table.colnames:
        failures.append(f"{label}-delimited ECSV: target columns {rows[0][:-STAR_CELLS]}")
    # Each target's cells as astropy reads them: a masked value is an empty cell.
    expected = [[("" if getattr(table[name], "mask", None) is not None and table[name].mask[r] else str(table[name][r]))
                 for name in table.colnames] for r in range(len(table))]
    got = []
    for row in rows[1:]:
        if not got or row[:-STAR_CELLS] != got[-1]:
            got.append(row[:-STAR_CELLS])
    if got != expected:
        failures.append(f"{label}-delimited ECSV: target cells {got}, astropy reads {expected}")

for failure in failures:
    print("FAIL:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
