#!/bin/sh
# A list long enough for two writing threads (20,000 targets or more) has its rows prepared in
# slices; the rows must be those of the same list matched in short pieces, which one thread
# writes straight through, in the same order. The cases: slices and a short one after them (a
# list that is no multiple of the slice); --all over a wide radius, where a slice ends early on
# its count of pairs, with the pairs of each target kept together.
# The same lists on one and on three threads give the same bytes too.
#   rows_in_slices.sh MALVORAN_CLI WORK_FOLDER
program=$1
work=$2
mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Targets over the sky, a quoted name with a comma and doubled quotes in every one, as
# lists written by spreadsheets have them.
targets() {
    awk -v n="$1" 'BEGIN {
        srand(7); print "id,name,ra,dec"
        for (i = 0; i < n; i++) printf "%d,\"Field %d, star \"\"%d\"\"\",%.6f,%.6f\n", i, i % 97, i, rand() * 360, rand() * 180 - 90
    }'
}

# The rows of a table: its lines without the header and, in votable, without the 4 lines that
# close it; how many the header has is what the table of an empty list shows.
header_lines() { # OPTIONS...
    printf 'id,name,ra,dec\n' >empty.csv
    # shellcheck disable=SC2086
    lines=$("$program" xmatch "$@" empty.csv | wc -l)
    echo $((lines - footer))
}

# case: targets, then the options
for case in "25000 --radius 30 --format csv" "50000 --radius 60 --keep-unmatched" "50000 --all --radius 600 --format votable --crlf" \
    "45000 --all --radius 420 --keep-unmatched --format ecsv --epoch 1991.25"; do
    count=${case%% *}
    options=${case#* }
    footer=0
    case $options in *votable*) footer=4 ;; esac
    # shellcheck disable=SC2086
    header=$(header_lines $options)
    targets "$count" >list.csv
    # shellcheck disable=SC2086
    "$program" xmatch $options list.csv >whole.out 2>stderr || fail "$case: $(head -c 300 stderr)"
    # The same list in pieces of 15,000 targets, each below the threshold of two threads.
    head -n "$header" whole.out >expected.out
    start=2
    while [ "$start" -le $((count + 1)) ]; do
        { head -n 1 list.csv; sed -n "${start},$((start + 14999))p" list.csv; } >piece.csv
        # shellcheck disable=SC2086
        "$program" xmatch $options piece.csv >piece.out 2>stderr || fail "$case, piece from line $start: $(head -c 300 stderr)"
        lines=$(wc -l <piece.out)
        sed -n "$((header + 1)),$((lines - footer))p" piece.out >>expected.out
        start=$((start + 15000))
    done
    [ "$footer" = 0 ] || tail -n "$footer" whole.out >>expected.out
    rows=$(($(wc -l <expected.out) - header - footer))
    [ "$rows" -gt 0 ] || fail "$case: no rows"
    # Two pairs a target on average: the first slice's targets have more pairs than it takes.
    case $options in *--all*) [ "$rows" -ge $((2 * count)) ] || fail "$case: $rows rows, too few to end a slice on its pairs" ;; esac
    if cmp -s whole.out expected.out; then echo "ok: $case ($rows rows)"; else fail "$case: the rows differ from the pieces' rows"; fi
    # The whole list on one thread and on three (readers, workers and writers alike): the same bytes.
    for threads in 1 3; do
        # shellcheck disable=SC2086
        MALVORAN_THREADS=$threads "$program" xmatch $options list.csv >threads.out 2>stderr || fail "$case on $threads threads: $(head -c 300 stderr)"
        cmp -s whole.out threads.out || fail "$case: the rows on $threads threads differ"
    done
done

echo "$failures failures"
[ "$failures" = 0 ]
