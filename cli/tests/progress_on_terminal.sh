#!/bin/sh
# A long xmatch draws its progress bar when stderr is a terminal (a pseudo-terminal made by
# script(1)) and writes nothing to stderr otherwise; the table is the same either way.
#   progress_on_terminal.sh MALVORAN_CLI WORK_FOLDER
set -eu
cli=$1
work=$2
mkdir -p "$work"
# 100,000 targets spread over the sky, enough for the bar.
awk 'BEGIN { print "id,ra,dec"; for (i = 0; i < 100000; i++) printf "%d,%.6f,%.6f\n", i, (i * 0.0359) % 360, ((i * 0.00179) % 180) - 90 }' > "$work/targets.csv"
"$cli" xmatch "$work/targets.csv" > "$work/plain.tsv" 2> "$work/plain.err"
if [ -s "$work/plain.err" ]; then echo "stderr is not a terminal, yet something was written to it"; exit 1; fi
echo "ok: nothing on stderr when it is no terminal"
# The command script(1) runs reads the paths from the environment, so no quoting of them
# inside its text can break on a name with a quote in it.
MALVORAN_CLI=$cli WORK=$work script -qec 'exec "$MALVORAN_CLI" xmatch "$WORK/targets.csv" > "$WORK/terminal.tsv"' /dev/null > "$work/terminal.err"
grep -q '% matching' "$work/terminal.err" || { echo "no progress bar on the terminal"; cat -A "$work/terminal.err" | head -5; exit 1; }
echo "ok: the progress bar drawn on the terminal"
cmp "$work/plain.tsv" "$work/terminal.tsv"
echo "ok: the same table either way ($(wc -l < "$work/plain.tsv") lines)"
