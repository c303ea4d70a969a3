#!/bin/sh
# Inputs past the limits of a table or list end with the reason and exit status 2, never with
# the memory used up: endless streams, a file over 2 GiB of one line (sparse, so it takes no
# room), a line over 1 MiB at its line.
#   input_limits.sh MALVORAN_CLI WORK_FOLDER
program=$1
work=$2
mkdir -p "$work" && cd "$work" || exit 1
failures=0

# expect MESSAGE COMMAND...: the command ends with status 2 and MESSAGE on stderr.
expect() {
    message=$1
    shift
    "$@" >stdout 2>stderr
    status=$?
    if [ "$status" != 2 ] || ! grep -qF -- "$message" stderr || [ -s stdout ]; then
        echo "FAIL: $*: exit $status, stderr: $(head -c 300 stderr), expected: $message"
        failures=$((failures + 1))
    fi
}

expect "/dev/zero:1: the line is too large: a line may hold at most 1048576 bytes" "$program" xmatch /dev/zero
expect "<stdin>:1: the line is too large" sh -c '"$0" xmatch - </dev/zero' "$program"
expect "/dev/zero:1: the line is too large" "$program" id --batch /dev/zero
expect "<stdin>:1: the line is too large" sh -c '"$0" id --batch - </dev/zero' "$program"

rm -f sparse.csv
truncate -s 2147483649 sparse.csv
expect "sparse.csv:1: the line is too large" "$program" xmatch sparse.csv
expect "sparse.csv:1: the line is too large" "$program" id --batch sparse.csv
rm -f sparse.csv

# A line of 1 MiB is read; one byte more is refused at its line, from a file or a pipe.
{ printf 'name,ra,dec\n'; head -c 1048572 /dev/zero | tr '\0' x; printf ',1,2\n'; } >longest_line.csv
"$program" xmatch --keep-unmatched longest_line.csv >stdout 2>stderr || { echo "FAIL: a line of 1 MiB refused: $(cat stderr)"; failures=$((failures + 1)); }
{ printf 'name,ra,dec\nrec0,1,2\n'; head -c 1048573 /dev/zero | tr '\0' x; printf ',1,2\n'; } >long_line.csv
expect "long_line.csv:3: the line is too large" "$program" xmatch long_line.csv
expect "<stdin>:3: the line is too large" sh -c '"$0" xmatch <long_line.csv' "$program"
{ printf 'HIP 1007\n\n'; head -c 1048577 /dev/zero | tr '\0' x; } >long_line.txt
expect "long_line.txt:3: the line is too large" "$program" id --batch long_line.txt

echo "$failures failures"
[ "$failures" = 0 ]
