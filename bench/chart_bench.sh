#!/usr/bin/env bash
# Wall time of malvoran-cli chart from process start to exit, for 5° fields in the densest part
# of the sky and for the start-up field: each run a new process, the chart written to a file
# and to /dev/null. Prints the fastest, median and slowest of the runs.
#
#   bench/chart_bench.sh [malvoran-cli] [runs]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli=${1:-$here/build/native/cli/malvoran-cli}
runs=${2:-30}

/usr/bin/python3 - "$cli" "$runs" <<'PYTHON'
import os, statistics, subprocess, sys, tempfile, time

cli, runs = sys.argv[1], int(sys.argv[2])
fields = [
    ("densest 167.5 -60 r5", ["167.5", "-60", "5"]),
    ("densest 157.5 -57.5 r5", ["157.5", "-57.5", "5"]),
    ("start-up 56.75 24.12 r0.35", ["56.75", "24.12", "0.35"]),
]
with tempfile.TemporaryDirectory() as work:
    target = os.path.join(work, "chart.svg")
    for name, values in fields:
        for where, extra, stdout in (("--output file", ["--output", target], subprocess.DEVNULL),
                                     ("stdout to /dev/null", [], subprocess.DEVNULL)):
            command = [cli, "chart"] + values + extra
            subprocess.run(command, stdout=stdout, check=True)  # once to warm the page cache
            times = []
            for _ in range(runs):
                start = time.perf_counter()
                subprocess.run(command, stdout=stdout, check=True)
                times.append((time.perf_counter() - start) * 1000)
            size = os.path.getsize(target) if extra else len(subprocess.run(command, stdout=subprocess.PIPE).stdout)
            print("%-28s %-20s %8d bytes  fastest %6.1f ms  median %6.1f ms  slowest %6.1f ms"
                  % (name, where, size, min(times), statistics.median(times), max(times)))
PYTHON
