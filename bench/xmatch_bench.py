#!/usr/bin/python3
"""Cross-match benchmark: malvoran-cli xmatch against astropy and STILTS on one target list.

Generates one million targets (ten million with --targets 10000000) on the catalogue the program
carries (half within 1.5 arcsec of a star, half uniform on the sphere), as a CSV table with an id,
a quoted name holding commas and doubled quotes, the position and one more column, and matches
them within 2 arcsec, best match per target, each program writing its pairs to a file, with
  - malvoran-cli xmatch,
  - astropy's SkyCoord.match_to_catalog_sky (a KD-tree), in a Python process of its own,
  - STILTS tmatch2 matcher=sky find=best1,
checks that the three find the same pairs (a pair whose separation lies within rounding
distance of the radius may differ), and prints for each program the quickest of several runs
(wall time from process start to exit, after the last line is written), with the machine's load
(uptime) at that run and the peak resident set (/usr/bin/time), and the ratios. Then times
id --batch with 100,000 identifiers against one single lookup (bench/id_batch_bench.py). Run
with Debian's python3 (astropy, numpy) after a Release or RelWithDebInfo native build:

    /usr/bin/python3 bench/xmatch_bench.py [build/native] [--targets N] [--scale 10000000 100000000]

With --scale, xmatch then runs alone on longer lists made of the same rows repeated, written to
a file, for the time against the first list's and the peak memory beyond the catalogue.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import id_batch_bench  # noqa: E402

INDEX_BYTES = 10372
RECORD = np.dtype([("ra", "<i8"), ("dec", "<i8"), ("bt", "<f4"), ("vt", "<f4"), ("pmra", "<f4"),
                   ("pmdec", "<f4"), ("tyc", "S12"), ("hip", "<i4")])
RADIUS_ARCSEC = 2.0
ROUNDING_ARCSEC = 1e-6  # pairs this close to the radius may fall either way
SEPARATION_DECIMALS = 1e-4  # xmatch writes separations to 4 decimals


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def timed(command, stdout_path=None):
    """Wall seconds, peak resident set (MB) and processor seconds (user + system, every thread)
    of one process, run through /usr/bin/time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", report.name] + command, stdout=out,
                              stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if stdout_path:
            out.close()
        if done.returncode != 0:
            sys.exit(f"{command[0]} failed ({done.returncode}):\n{done.stderr.decode(errors='replace')}")
        peak_kb, user, system = report.read().split()[-3:]
    return seconds, int(peak_kb) / 1024, float(user) + float(system)


def tyc_text(raw):
    a, b, c = raw.decode().split()
    return f"TYC {int(a)}-{int(b)}-{int(c)}"


def offset_positions(ra, dec, distance_deg, angle):
    """The points distance_deg from (ra, dec) towards position angle `angle`, on the sphere."""
    ra1, dec1, d = np.radians(ra), np.radians(dec), np.radians(distance_deg)
    dec2 = np.arcsin(np.sin(dec1) * np.cos(d) + np.cos(dec1) * np.sin(d) * np.cos(angle))
    ra2 = ra1 + np.arctan2(np.sin(angle) * np.sin(d) * np.cos(dec1), np.cos(d) - np.sin(dec1) * np.sin(dec2))
    return np.degrees(ra2) % 360.0, np.degrees(dec2)


def stilts_command(targets_csv, catalog_fits, out):
    return ["stilts", "tmatch2", f"in1={targets_csv}", "ifmt1=csv", f"in2={catalog_fits}", "ifmt2=fits",
            "matcher=sky", "values1=ra dec", "values2=ra dec", f"params={RADIUS_ARCSEC}", "find=best1",
            "join=1and2", "ocmd=keepcols 'id record Separation'", f"out={out}", "ofmt=csv"]


ASTROPY_MATCH = r"""
import sys
import numpy as np
from astropy.table import Table
from astropy.coordinates import SkyCoord
import astropy.units as u
targets_path, blob_path, out_path, radius = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
targets = Table.read(targets_path, format="ascii.csv")
record = np.dtype([("ra", "<i8"), ("dec", "<i8"), ("rest", "V32")])
stars = np.memmap(blob_path, dtype=record, mode="r", offset=10372)
catalog = SkyCoord(stars["ra"] * 1e-8 * u.deg, stars["dec"] * 1e-8 * u.deg)
coords = SkyCoord(np.asarray(targets["ra"]) * u.deg, np.asarray(targets["dec"]) * u.deg)
index, separation, _ = coords.match_to_catalog_sky(catalog)
arcsec = separation.to_value(u.arcsec)
keep = arcsec <= radius
with open(out_path, "w") as out:
    out.write("id,record,separation_arcsec\n")
    for i, n, s in zip(np.asarray(targets["id"])[keep], index[keep], arcsec[keep]):
        out.write(f"{i},{n},{s:.6f}\n")
"""


def peak_of_run(command, stdout_path):
    """Wall seconds of one process with its output to a file, and its peak resident set and peak
    anonymous memory (MB), sampled from /proc every 10 ms: the anonymous part is what the program
    holds beyond the mapped catalogue and its own code."""
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE)
        peak_rss = peak_anon = 0
        while process.poll() is None:
            try:
                with open(f"/proc/{process.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmRSS:"):
                            peak_rss = max(peak_rss, int(line.split()[1]))
                        elif line.startswith("RssAnon:"):
                            peak_anon = max(peak_anon, int(line.split()[1]))
            except (FileNotFoundError, ProcessLookupError):
                pass
            time.sleep(0.01)
        seconds = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed ({process.returncode}):\n{process.stderr.read().decode(errors='replace')}")
    return seconds, peak_rss / 1024, peak_anon / 1024


def scale_runs(cli, targets_csv, counts, work):
    """xmatch alone on lists of `counts` targets made of the generated list's rows over and over
    (the same sky, so the time per target is comparable), each written to a file: the time of each
    against the generated list's, and the memory beyond the catalogue."""
    with open(targets_csv, "rb") as f:
        header = f.readline()
        body = f.read()
    base_rows = body.count(b"\n")
    base_seconds, _, base_anon = peak_of_run([cli, "xmatch", "--radius", str(RADIUS_ARCSEC), targets_csv],
                                             os.path.join(work, "scale-out.tsv"))
    print(f"\n{base_rows} targets: {base_seconds:.2f} s, peak anonymous memory {base_anon:.0f} MB; {uptime()}")
    for count in counts:
        path = os.path.join(work, f"targets-{count}.csv")
        with open(path, "wb") as out:
            out.write(header)
            for _ in range(count // base_rows):
                out.write(body)
        size_gb = os.path.getsize(path) / 1e9
        seconds, peak_rss, peak_anon = peak_of_run([cli, "xmatch", "--radius", str(RADIUS_ARCSEC), path],
                                                   os.path.join(work, "scale-out.tsv"))
        out_gb = os.path.getsize(os.path.join(work, "scale-out.tsv")) / 1e9
        print(f"{count} targets ({size_gb:.1f} GB in, {out_gb:.1f} GB out): {seconds:.1f} s, "
              f"{seconds / base_seconds:.1f}x the {base_rows}-target time for {count / base_rows:.0f}x the targets; "
              f"peak resident {peak_rss:.0f} MB, of it anonymous (beyond the mapped catalogue) {peak_anon:.0f} MB "
              f"(target at most 200 MB); {uptime()}")
        os.remove(path)
    os.remove(os.path.join(work, "scale-out.tsv"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/native")
    parser.add_argument("--targets", type=int, default=1_000_000, help="1000000, or 10000000 for the large list")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each program; the quickest counts")
    parser.add_argument("--work", default=None, help="folder for the generated files (default: BUILD/xmatch-bench)")
    parser.add_argument("--scale", type=int, nargs="*", default=None, metavar="N",
                        help="after the comparison, xmatch alone on lists of N targets (e.g. 10000000 100000000; "
                             "the generated list's rows repeated, 6.7 GB for 100 M) for time and memory")
    args = parser.parse_args()
    cli = os.path.join(args.build, "cli", "malvoran-cli")
    blob = os.path.join(args.build, "catalog.blob")
    work = args.work or os.path.join(args.build, "xmatch-bench")
    os.makedirs(work, exist_ok=True)
    print("load at start:", uptime())

    stars = np.memmap(blob, dtype=RECORD, mode="r", offset=INDEX_BYTES)
    ra = stars["ra"] * 1e-8
    dec = stars["dec"] * 1e-8

    # The targets: half beside stars, half uniform, shuffled, each with its number as id.
    rng = np.random.default_rng(20240611)
    near = args.targets // 2
    picked = rng.integers(0, len(stars), near)
    t_ra1, t_dec1 = offset_positions(ra[picked], dec[picked], rng.uniform(0, 1.5, near) / 3600,
                                     rng.uniform(0, 2 * np.pi, near))
    far = args.targets - near
    t_ra2 = rng.uniform(0, 360, far)
    t_dec2 = np.degrees(np.arcsin(rng.uniform(-1, 1, far)))
    order = rng.permutation(args.targets)
    t_ra = np.concatenate([t_ra1, t_ra2])[order]
    t_dec = np.concatenate([t_dec1, t_dec2])[order]
    # A name as surveys write them, with a comma and quotes (doubled inside the quoted field),
    # and a magnitude after the position, so that the readers meet quoting and columns to skip.
    t_mag = rng.uniform(6, 16, args.targets)
    targets_csv = os.path.join(work, "targets.csv")
    with open(targets_csv, "w") as out:
        out.write("id,name,ra,dec,mag\n")
        for i in range(args.targets):
            out.write(f'{i},"Field {i % 97}, star ""{i}""",{t_ra[i]:.9f},{t_dec[i]:.9f},{t_mag[i]:.2f}\n')
    input_mb = os.path.getsize(targets_csv) / 2**20
    blob_mb = os.path.getsize(blob) / 2**20

    # The catalogue as a FITS table for STILTS (positions and record numbers), written once.
    catalog_fits = os.path.join(work, "catalog.fits")
    if not os.path.exists(catalog_fits):
        from astropy.table import Table
        Table({"ra": ra, "dec": dec, "record": np.arange(len(stars), dtype=np.int32)}).write(catalog_fits)

    # Each program runs REPEATS times, in turn, on the same file; the quickest run of each counts
    # (the machine may be shared, and a run can be held up by others).
    xmatch_out = os.path.join(work, "xmatch.tsv")
    astropy_out = os.path.join(work, "astropy.csv")
    stilts_out = os.path.join(work, "stilts.csv")
    commands = {
        "malvoran-cli xmatch": ([cli, "xmatch", "--radius", str(RADIUS_ARCSEC), targets_csv], xmatch_out),
        "astropy match_to_catalog_sky": (
            ["/usr/bin/python3", "-c", ASTROPY_MATCH, targets_csv, blob, astropy_out, str(RADIUS_ARCSEC)], None),
        "STILTS tmatch2": (stilts_command(targets_csv, catalog_fits, stilts_out), None),
    }
    runs = {}
    for _ in range(args.repeats):
        for name, (command, out) in commands.items():
            result = timed(command, out) + (uptime(),)
            if name not in runs or result[0] < runs[name][0]:
                runs[name] = result

    # The pairs each found, as (target id, record) with the separation.
    tyc_of_record = {}
    xmatch_pairs = {}
    with open(xmatch_out) as f:
        header = f.readline().rstrip("\n").split("\t")
        i_id, i_tyc, i_sep = header.index("id"), header.index("TYC"), header.index("Separation_arcsec")
        for line in f:
            fields = line.rstrip("\n").split("\t")
            xmatch_pairs[int(fields[i_id])] = (fields[i_tyc], float(fields[i_sep]))

    def by_record(path, sep_scale):
        pairs = {}
        with open(path) as f:
            f.readline()
            for line in f:
                i, n, s = line.rstrip("\n").split(",")
                n = int(n)
                if n not in tyc_of_record:
                    tyc_of_record[n] = tyc_text(stars["tyc"][n])
                pairs[int(i)] = (tyc_of_record[n], float(s) * sep_scale)
        return pairs

    others = {"astropy match_to_catalog_sky": by_record(astropy_out, 1.0),
              "STILTS tmatch2": by_record(stilts_out, 1.0)}
    print(f"\n{args.targets} targets, {RADIUS_ARCSEC} arcsec, best match per target; input {input_mb:.1f} MB, "
          f"catalogue {blob_mb:.1f} MB")
    print(f"malvoran-cli xmatch found {len(xmatch_pairs)} pairs")
    agreed = True
    for name, pairs in others.items():
        differing = [i for i in set(pairs) | set(xmatch_pairs)
                     if pairs.get(i, (None,))[0] != xmatch_pairs.get(i, (None,))[0]]
        # Allowed: a pair at the radius within rounding, which one program may keep and the
        # other not, and another star exactly as near (the sample sky has stars that share a
        # position), where xmatch takes the lower record and the others either.
        at_radius = [i for i in differing
                     if abs(max(pairs.get(i, (0, 0))[1], xmatch_pairs.get(i, (0, 0))[1]) - RADIUS_ARCSEC)
                     <= ROUNDING_ARCSEC]
        equally_near = [i for i in differing if i in pairs and i in xmatch_pairs and i not in at_radius
                        and abs(pairs[i][1] - xmatch_pairs[i][1]) <= SEPARATION_DECIMALS]
        other_differences = len(differing) - len(at_radius) - len(equally_near)
        agreed = agreed and other_differences == 0
        print(f"{name} found {len(pairs)} pairs; {len(differing)} differ from xmatch's: {len(at_radius)} at the "
              f"radius within rounding, {len(equally_near)} another star equally near, {other_differences} otherwise")
        for i in [i for i in differing if i not in at_radius and i not in equally_near][:5]:
            print(f"  target {i}: xmatch {xmatch_pairs.get(i)}, {name} {pairs.get(i)}")

    print(f"\nquickest of {args.repeats} runs each, with the load just after that run:")
    print(f"{'program':32} {'wall s':>8} {'cpu s':>8} {'peak MB':>9}  load")
    for name, (seconds, peak, cpu, load) in runs.items():
        print(f"{name:32} {seconds:8.3f} {cpu:8.3f} {peak:9.1f}  {load[load.find('load'):]}")
    x_seconds, x_peak, x_cpu, _ = runs["malvoran-cli xmatch"]
    beyond = x_peak - blob_mb - input_mb
    ratios = {name: run[0] / x_seconds for name, run in runs.items() if name != "malvoran-cli xmatch"}
    cpu_ratios = {name: run[2] / x_cpu for name, run in runs.items() if name != "malvoran-cli xmatch"}
    print(f"\nastropy / xmatch: {ratios['astropy match_to_catalog_sky']:.1f}x wall (target at least 30x), "
          f"{cpu_ratios['astropy match_to_catalog_sky']:.1f}x processor time")
    print(f"STILTS / xmatch:  {ratios['STILTS tmatch2']:.1f}x wall (target at least 50x), "
          f"{cpu_ratios['STILTS tmatch2']:.1f}x processor time")
    print(f"xmatch peak beyond the catalogue and the input text: at most {beyond:.1f} MB (target at most 200 MB; "
          f"peak RSS less the sizes of the catalogue and of the input)")

    # id --batch: 100,000 identifiers (Tycho and Hipparcos, from the catalogue) against one
    # lookup, the quickest of several runs of each, taken in turn.
    single, batch = id_batch_bench.measure(cli, stars, work, 100_000, 2 * args.repeats + 1, rng)
    print(f"\nid with one identifier: {single:.3f} s; id --batch with 100,000: {batch:.3f} s; "
          f"ratio {batch / single:.2f} (target at most 3); {uptime()[uptime().find('load'):]}")
    if args.scale:
        scale_runs(cli, targets_csv, args.scale, work)
    print("\nload at end:", uptime())
    met = (agreed and ratios["astropy match_to_catalog_sky"] >= 30 and ratios["STILTS tmatch2"] >= 50
           and beyond <= 200 and batch / single <= 3)
    print("targets met" if met else "TARGETS NOT MET")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
