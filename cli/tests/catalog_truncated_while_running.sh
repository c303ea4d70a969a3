#!/bin/sh
# A catalogue file cut to nothing while a command still reads its stars: the command answers
# in full from its own copy, exactly as from the embedded catalogue, with no SIGBUS.
#   catalog_truncated_while_running.sh PROGRAM BLOB WORK_DIR   (BLOB: the embedded catalogue)
set -eu
program=$1 blob=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$blob" "$work/copy.blob"
"$program" cone 167.5 -60 5 > "$work/expected.tsv"

# Some thousands of rows: the program blocks on the full pipe long before its last row, and
# each row reads its star from the catalogue as it is written.
mkfifo "$work/table"
"$program" --catalog "$work/copy.blob" cone 167.5 -60 5 > "$work/table" &
pid=$!
exec 3< "$work/table"
dd bs=1 count=1 <&3 > "$work/got.tsv" 2>/dev/null  # the table has begun: the copy is checked
: > "$work/copy.blob"
cat <&3 >> "$work/got.tsv"
exec 3<&-
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status after the catalogue file was truncated" >&2
  exit 1
fi
cmp "$work/expected.tsv" "$work/got.tsv"
