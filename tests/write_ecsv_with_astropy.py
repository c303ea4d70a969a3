#!/usr/bin/python3
"""ECSV tables written by astropy's Table.write, for the ECSV reader's test, each beside what
astropy's own reader makes of it.

    write_ecsv_with_astropy.py FOLDER

For each NAME.ecsv, NAME.expected holds, one item a line:
    delimiter SPACE|COMMA
    column NAME<TAB>DATATYPE<TAB>UNIT          one per column, in order
    meta yes|no
    row                                        one per row, followed by its fields:
    value TEXT                                 the field's text as astropy reads it
    null                                       a masked value (or an empty string)
with backslash, tab and line feed in names and values written as \\\\, \\t and \\n.
"""
import os
import sys
import warnings

import astropy.units as u
import numpy as np
from astropy.coordinates import SkyCoord
from astropy.table import Column, MaskedColumn, Table


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def targets():
    t = Table()
    t["name"] = ["alc yone", 'say "hi"', "élan", "", "a,b"]
    t["ra"] = Column([56.87116666666667, 1.0, 359.9999999, 0.0, 180.5], unit="deg", description="Right ascension")
    t["dec"] = MaskedColumn([24.105138888888888, -1.0, -89.5, 3.25, 5.0], mask=[False, True, False, False, False],
                            unit="deg")
    t["n"] = MaskedColumn([1, 2, 3, 4, 5], mask=[False, False, True, False, False], dtype=np.int64)
    t["note"] = MaskedColumn(["x", "y", "z", "", "two  spaces"], mask=[False, True, False, False, False])
    t["\u015dtar"] = [True, False, True, False, True]
    # A masked value in the last column: a comma-delimited line then ends with an empty field.
    t["日本"] = MaskedColumn(np.array([1.5, 2.5, 3.5, 4.5, 5.5], dtype=np.float32), mask=[False, True, False, False, False])
    t.meta["observer"] = "someone"
    t.meta["comments"] = ["written by the test"]
    return t


def sky():
    t = Table()
    t["id"] = ["m45", "line\nbreak", "q\"uote"]
    t["c"] = SkyCoord([56.75, 10.0, 350.0] * u.deg, [24.12, -5.0, 89.0] * u.deg)
    t["mag"] = Column([2.87, 11.0, 7.5], unit="mag", meta={"ucd": "phot.mag;em.opt.V", "nested": {"x": [1, 2]}},
                      description="A long description that astropy's YAML writer wraps onto a second line of the "
                                  "header, with \"quotes\", a colon: and a # sign")
    t["flag"] = Column(np.array([1, 0, 1], dtype=np.uint8))
    t.meta["nested"] = {"a": 1, "b": [1, 2], "c": {"d": "multi\nline"}}
    return t


def write(folder, name, table, delimiter):
    path = os.path.join(folder, name + ".ecsv")
    table.write(path, format="ascii.ecsv", delimiter=delimiter, overwrite=True)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        back = Table.read(path, format="ascii.ecsv")
    lines = [f"delimiter {'SPACE' if delimiter == ' ' else 'COMMA'}"]
    columns = stored_columns(table)
    for column_name, datatype, unit in columns:
        lines.append(f"column {escaped(column_name)}\t{datatype}\t{unit}")
    lines.append(f"meta {'yes' if table.meta else 'no'}")
    for row in range(len(back)):
        lines.append("row")
        for column_name, _, _ in columns:
            value = column_value(back, column_name, row)
            lines.append("null" if value is None else f"value {escaped(value)}")
    with open(os.path.join(folder, name + ".expected"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def stored_columns(table):
    """(name, datatype, unit) of the columns as ECSV stores them."""
    out = []
    for name in table.colnames:
        column = table[name]
        if isinstance(column, SkyCoord):
            out.append((f"{name}.ra", "float64", "deg"))
            out.append((f"{name}.dec", "float64", "deg"))
            continue
        kind = column.dtype.kind
        datatype = "string" if kind in "US" else "bool" if kind == "b" else str(column.dtype)
        out.append((name, datatype, str(column.unit) if column.unit is not None else ""))
    return out


def column_value(table, stored_name, row):
    """The text of a stored column's value as astropy reads it back, or None when masked."""
    if "." in stored_name and stored_name.split(".")[0] in table.colnames:
        coord = table[stored_name.split(".")[0]][row]
        return str(getattr(coord, stored_name.split(".")[1]).deg)
    column = table[stored_name]
    if getattr(column, "mask", None) is not None and column.mask[row]:
        return None
    value = column[row]
    if column.dtype.kind == "b":
        return str(bool(value))
    return str(value)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "targets_space", targets(), " ")
    write(folder, "targets_comma", targets(), ",")
    write(folder, "sky_space", sky(), " ")
    write(folder, "sky_comma", sky(), ",")
    print(f"wrote 4 ECSV tables with astropy into {folder}")


main()
