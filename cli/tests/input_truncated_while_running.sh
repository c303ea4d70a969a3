#!/bin/sh
# An input file cut to nothing while the command still writes rows read from it, never with a
# SIGBUS. id --batch answers in full from its own copy, exactly as from the whole file. xmatch,
# which maps a table of targets rather than copy it, stops with "the file changed while it was
# being read" and status 2, the rows written before being those of the whole file.
#   input_truncated_while_running.sh PROGRAM WORK_DIR
set -eu
program=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# check NAME OUTCOME COMMAND...: the last argument is the input file, remade from NAME.orig each
# run; OUTCOME is "whole" (status 0, every row) or "stopped" (status 2, the message, a prefix).
check() {
  name=$1 outcome=$2
  shift 2
  cp "$name.orig" "$name"
  "$program" "$@" > expected
  [ "$(wc -l < expected)" -gt 100000 ] || { echo "$name: too few rows to fill the pipe" >&2; exit 1; }
  rm -f table
  mkfifo table
  "$program" "$@" > table 2> stderr &
  pid=$!
  exec 3< table
  dd bs=1 count=1 <&3 > got 2>/dev/null  # the table has begun: all was read and checked
  : > "$name"
  cat <&3 >> got
  exec 3<&-
  status=0
  wait "$pid" || status=$?
  if [ "$outcome" = whole ]; then
    if [ "$status" -ne 0 ]; then
      echo "$*: exit status $status after the input was truncated" >&2
      exit 1
    fi
    cmp expected got
    return
  fi
  if [ "$status" -ne 2 ] || ! grep -qx "malvoran-cli: $name: the file changed while it was being read" stderr; then
    echo "$*: exit status $status, stderr: $(head -c 300 stderr)" >&2
    exit 1
  fi
  # The rows before the stop are whole rows of the whole file's answer, and fewer than all of them.
  [ "$(tail -c 1 got | od -An -c | tr -d ' ')" = '\n' ] || { echo "$*: the last row is cut" >&2; exit 1; }
  [ "$(wc -c < got)" -lt "$(wc -c < expected)" ] || { echo "$*: every row was written" >&2; exit 1; }
  cmp -n "$(wc -c < got)" expected got
}

awk 'BEGIN { print "name,ra,dec"; for (i = 0; i < 200000; i++) printf "target%d,%.6f,%.6f\n", i, (i * 137.50776) % 360, (i * 0.0123457) % 180 - 90 }' > targets.csv.orig
check targets.csv stopped xmatch --keep-unmatched targets.csv
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "TYC %d-%d-1\n", 1 + i % 9000, 1 + i % 700 }' > identifiers.txt.orig
check identifiers.txt whole id --batch identifiers.txt
