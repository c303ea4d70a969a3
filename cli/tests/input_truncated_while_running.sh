#!/bin/sh
# An input file cut to nothing while the command still writes rows read from it: the command
# answers in full from its own copy, exactly as from the whole file, with no SIGBUS. Run for a
# table of targets (xmatch) and a list of identifiers (id --batch), each echoed in its rows.
#   input_truncated_while_running.sh PROGRAM WORK_DIR
set -eu
program=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# check NAME COMMAND...: the last argument is the input file, remade from NAME.orig each run.
check() {
  name=$1
  shift
  cp "$name.orig" "$name"
  "$program" "$@" > expected
  [ "$(wc -l < expected)" -gt 100000 ] || { echo "$name: too few rows to fill the pipe" >&2; exit 1; }
  rm -f table
  mkfifo table
  "$program" "$@" > table &
  pid=$!
  exec 3< table
  dd bs=1 count=1 <&3 > got 2>/dev/null  # the table has begun: all was read and checked
  : > "$name"
  cat <&3 >> got
  exec 3<&-
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$*: exit status $status after the input was truncated" >&2
    exit 1
  fi
  cmp expected got
}

awk 'BEGIN { print "name,ra,dec"; for (i = 0; i < 200000; i++) printf "target%d,%.6f,%.6f\n", i, (i * 137.50776) % 360, (i * 0.0123457) % 180 - 90 }' > targets.csv.orig
check targets.csv xmatch --keep-unmatched targets.csv
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "TYC %d-%d-1\n", 1 + i % 9000, 1 + i % 700 }' > identifiers.txt.orig
check identifiers.txt id --batch identifiers.txt
