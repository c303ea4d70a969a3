#!/usr/bin/python3
"""id --batch with 100,000 identifiers against one single lookup, in one run: each a new
malvoran-cli process, timed from start to exit with its output written to a file, the quickest
of several runs of each, the two taken in turn so that both see the same load. Prints the
machine's load beside the figures.

    /usr/bin/python3 bench/id_batch_bench.py [build/native] [--runs N] [--count N]
"""
import argparse
import os
import subprocess
import sys
import time

import numpy as np

INDEX_BYTES = 10372
RECORD = np.dtype([("ra", "<i8"), ("dec", "<i8"), ("bt", "<f4"), ("vt", "<f4"), ("pmra", "<f4"),
                   ("pmdec", "<f4"), ("tyc", "S12"), ("hip", "<i4")])


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def tyc_text(raw):
    a, b, c = raw.decode().split()
    return f"TYC {int(a)}-{int(b)}-{int(c)}"


def write_identifiers(stars, path, count, rng):
    """count identifiers of the catalogue's stars, three Tycho to one Hipparcos."""
    hips = stars["hip"][stars["hip"] > 0]
    with open(path, "w") as out:
        for k in range(count):
            if k % 4 == 3:
                out.write(f"HIP {hips[rng.integers(0, len(hips))]}\n")
            else:
                out.write(tyc_text(stars["tyc"][rng.integers(0, len(stars))]) + "\n")


def wall_seconds(command, out_path):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        done = subprocess.run(command, stdout=out, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr.decode(errors='replace')}")
    return seconds


def measure(cli, stars, work, count, runs, rng):
    """The quickest single lookup and the quickest batch of count, in seconds."""
    ids_path = os.path.join(work, "ids.txt")
    write_identifiers(stars, ids_path, count, rng)
    single_command = [cli, "id", tyc_text(stars["tyc"][len(stars) // 2])]
    batch_command = [cli, "id", "--batch", ids_path]
    out_path = os.path.join(work, "id-out.tsv")
    wall_seconds(single_command, out_path)  # warms the page cache
    wall_seconds(batch_command, out_path)
    single, batch = float("inf"), float("inf")
    for _ in range(runs):
        single = min(single, wall_seconds(single_command, out_path))
        batch = min(batch, wall_seconds(batch_command, out_path))
    return single, batch


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/native")
    parser.add_argument("--runs", type=int, default=10, help="runs of each; the quickest counts")
    parser.add_argument("--count", type=int, default=100_000, help="identifiers in the batch")
    args = parser.parse_args()
    cli = os.path.join(args.build, "cli", "malvoran-cli")
    work = os.path.join(args.build, "id-bench")
    os.makedirs(work, exist_ok=True)
    stars = np.memmap(os.path.join(args.build, "catalog.blob"), dtype=RECORD, mode="r", offset=INDEX_BYTES)
    print("load at start:", uptime())
    single, batch = measure(cli, stars, work, args.count, args.runs, np.random.default_rng(20240611))
    print(f"quickest of {args.runs}: id with one identifier {single * 1e3:.1f} ms; id --batch with {args.count:,}: "
          f"{batch * 1e3:.1f} ms; ratio {batch / single:.2f} (target at most 3)")
    print("load at end:", uptime())
    return 0 if batch / single <= 3 else 1


if __name__ == "__main__":
    sys.exit(main())
