#!/bin/sh
# Two charts written to one name at the same moment: each run succeeds, the name holds the
# whole of one of the two charts (it parses as XML and equals one byte for byte), and no
# temporary .part file is left. Ten rounds, the second chart started 0 to 90 ms after the
# first, so that the two overlap at different points of their writing.
#   charts_written_at_once.sh PROGRAM WORK_DIR
set -eu
program=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Charts of different sizes (about 2.6 MB and 90 kB), so a mix of the two shows.
"$program" chart 167.5 -60 5 > wide.svg
"$program" chart 56.75 24.12 2 > narrow.svg
round=0
while [ "$round" -lt 10 ]; do
  round=$((round + 1))
  "$program" chart 167.5 -60 5 --output out.svg &
  first=$!
  (sleep "0.0$((round - 1))" && exec "$program" chart 56.75 24.12 2 --output out.svg) &
  second=$!
  wait "$first" || { echo "round $round: the first chart failed" >&2; exit 1; }
  wait "$second" || { echo "round $round: the second chart failed" >&2; exit 1; }
  if ! cmp -s out.svg wide.svg && ! cmp -s out.svg narrow.svg; then
    echo "round $round: out.svg is neither chart whole ($(wc -c < out.svg) bytes)" >&2
    exit 1
  fi
  python3 -c 'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])' out.svg
  leftovers=$(find . -name '*.part')
  if [ -n "$leftovers" ]; then
    echo "round $round: left behind: $leftovers" >&2
    exit 1
  fi
done
