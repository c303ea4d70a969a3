#!/bin/sh
# A list longer than a part of the matching (500,000 targets) gives the rows its short list
# gives, repeated, across the parts' ends; a bad line in a later part still leaves nothing
# written, told at its own line. --output FILE holds what standard output would, and is left
# as it was when the run fails.
#   long_list_and_output.sh MALVORAN_CLI INPUT_DIR WORK_FOLDER
program=$1
input=$2
work=$3
mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The six targets of targets.csv (a quoted comma, doubled quotes, an empty value), over and over:
# 166,667 times is 1,000,002 rows, the last two in a third part.
repeats=166667
sed 1d "$input/targets.csv" >six.csv
{ head -n 1 "$input/targets.csv"; awk -v n=$repeats '{ line[NR] = $0 } END { for (i = 0; i < n; i++) for (k = 1; k <= NR; k++) print line[k] }' six.csv; } >long.csv
for args in "--keep-unmatched" "--all --radius 600" "--keep-unmatched --epoch 1991.25"; do
    # shellcheck disable=SC2086
    "$program" xmatch $args "$input/targets.csv" >short.tsv 2>/dev/null || fail "xmatch $args targets.csv"
    head -n 1 short.tsv >expected.tsv
    sed 1d short.tsv >short_rows.tsv
    awk -v n=$repeats '{ row[NR] = $0 } END { for (i = 0; i < n; i++) for (k = 1; k <= NR; k++) print row[k] }' short_rows.tsv >>expected.tsv
    # shellcheck disable=SC2086
    "$program" xmatch $args long.csv >long.tsv 2>stderr || fail "xmatch $args long.csv: $(head -c 300 stderr)"
    cmp -s long.tsv expected.tsv || fail "xmatch $args long.csv: the rows differ from the short list's repeated"
    # 600,000 rows: two parts, both kept from the check (at an epoch both read again).
    head -n 600001 long.csv >two_parts.csv
    { head -n 1 short.tsv; awk -v n=100000 '{ row[NR] = $0 } END { for (i = 0; i < n; i++) for (k = 1; k <= NR; k++) print row[k] }' short_rows.tsv; } >expected_two.tsv
    # shellcheck disable=SC2086
    "$program" xmatch $args two_parts.csv >two_parts.tsv 2>stderr || fail "xmatch $args two_parts.csv: $(head -c 300 stderr)"
    cmp -s two_parts.tsv expected_two.tsv || fail "xmatch $args two_parts.csv: the rows differ from the short list's repeated"
done

# A bad Dec on line 1,000,004, in the third part (whose first row stands on line 1,000,002).
cp long.csv long_bad.csv
printf 'late,11,-91,\n' >>long_bad.csv
"$program" xmatch long_bad.csv >stdout 2>stderr
status=$?
[ "$status" = 2 ] || fail "a bad line past the first part: exit $status"
[ -s stdout ] && fail "a bad line past the first part: something was written"
grep -qF "long_bad.csv:1000004: column Dec: Dec -91 lies outside" stderr || fail "a bad line past the first part: $(head -c 300 stderr)"

# One quoted line break far into a long list, which two readers share, cannot go into tsv.
awk 'NR == 400000 { print "\"two\nlines\",1,2,x"; next } { print }' long.csv >long_break.csv
"$program" xmatch long_break.csv >stdout 2>stderr
status=$?
{ [ "$status" = 2 ] && [ ! -s stdout ] &&
    grep -qF "long_break.csv:400000: column name: the value holds a tab or a line break, which tsv cannot carry" stderr; } ||
    fail "a quoted line break far into a long list, into tsv: exit $status, $(head -c 300 stderr)"

# Names holding two line breaks each: every record spans three lines, so the ends of the parts
# (half a million line ends each) fall inside a quoted name. The rows stand as the short list's,
# repeated, read from a file (checked whole, then read again a part at a time) or from
# standard input (read once).
repeat() { python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read() * int(sys.argv[2]))' "$1" "$2"; }
awk -F, 'NR > 1 { printf "\"%s\nsecond line\nthird, quoted \"\"line\"\"\",%s,%s\n", $1, $2, $3 }' "$input/targets.csv" >three_line_rows.csv
{ printf 'name,RA,Dec\n'; cat three_line_rows.csv; } >three_lines.csv
"$program" xmatch --format csv --keep-unmatched three_lines.csv >short.csv 2>/dev/null || fail "xmatch three_lines.csv"
{ printf 'name,RA,Dec\n'; repeat three_line_rows.csv $repeats; } >three_lines_long.csv
{ head -n 1 short.csv; tail -n +2 short.csv >short_rows.csv; repeat short_rows.csv $repeats; } >expected.csv
"$program" xmatch --format csv --keep-unmatched three_lines_long.csv >long.csv 2>stderr || fail "xmatch three_lines_long.csv: $(head -c 300 stderr)"
cmp -s long.csv expected.csv || fail "xmatch with parts ending inside quoted names: the rows differ from the short list's repeated"
"$program" xmatch --format csv --keep-unmatched - <three_lines_long.csv >long.csv 2>stderr || fail "xmatch - <three_lines_long.csv: $(head -c 300 stderr)"
cmp -s long.csv expected.csv || fail "xmatch from standard input in parts: the rows differ from the short list's repeated"

# From standard input, a bad line past the first part stops the run at its line after the rows
# of the parts before it; with --output, nothing is written.
printf 'late,11,-91\n' >>three_lines_long.csv
"$program" xmatch --format csv --keep-unmatched - <three_lines_long.csv >stdout 2>stderr
status=$?
{ [ "$status" = 2 ] && grep -qF "<stdin>:3000008: column Dec: Dec -91 lies outside" stderr; } ||
    fail "a bad line in a stream's later part: exit $status, $(head -c 300 stderr)"
[ -s stdout ] && cmp -s stdout expected.csv 2>/dev/null && fail "a bad line in a stream's later part: the whole table was written"
cmp stdout expected.csv 2>&1 | grep -q 'EOF on stdout' || fail "a bad line in a stream's later part: the rows before it are not those of the list"
"$program" xmatch --keep-unmatched --output streamed.tsv - <three_lines_long.csv >/dev/null 2>&1
[ -e streamed.tsv ] && fail "a bad line in a stream's later part, with --output: the file was written"

# id --batch past two parts (500,000 lines each): the short batch's rows repeated, and a bad
# line in the third part told at its line with nothing written.
printf 'HIP 1007\nTYC 9349-1071-1\n\nTYC 1-1-1\n' >four.txt
"$program" id --batch four.txt --keep-unmatched >short_ids.tsv 2>/dev/null || fail "id --batch four.txt"
head -n 1 short_ids.tsv >expected_ids.tsv
sed 1d short_ids.tsv >short_id_rows.tsv
awk -v n=250001 '{ row[NR] = $0 } END { for (i = 0; i < n; i++) for (k = 1; k <= NR; k++) print row[k] }' short_id_rows.tsv >>expected_ids.tsv
awk -v n=250001 '{ line[NR] = $0 } END { for (i = 0; i < n; i++) for (k = 1; k <= NR; k++) print line[k] }' four.txt >long_ids.txt
"$program" id --batch long_ids.txt --keep-unmatched >long_ids.tsv 2>stderr || fail "id --batch long_ids.txt: $(head -c 300 stderr)"
cmp -s long_ids.tsv expected_ids.tsv || fail "id --batch long_ids.txt: the rows differ from the short batch's repeated"
printf 'not an identifier\n' >>long_ids.txt
"$program" id --batch long_ids.txt >stdout 2>stderr
status=$?
{ [ "$status" = 2 ] && [ ! -s stdout ] && grep -qF "long_ids.txt:1000005: " stderr; } ||
    fail "id --batch with a bad line past the first part: exit $status, $(head -c 300 stderr)"

"$program" id --batch - --keep-unmatched <long_ids.txt >stdout 2>stderr
status=$?
{ [ "$status" = 2 ] && grep -qF "<stdin>:1000005: " stderr; } || fail "id --batch from a stream with a late bad line: exit $status, $(head -c 300 stderr)"
cmp stdout expected_ids.tsv 2>&1 | grep -q 'EOF on stdout' || fail "id --batch from a stream with a late bad line: the rows before it are not those of the list"

# --output: the same bytes as standard output, for xmatch and id --batch; a failed run leaves
# the file's old bytes and no temporary file; a folder that does not exist cannot take it.
"$program" xmatch --format ecsv "$input/targets.csv" >expected.ecsv 2>/dev/null
"$program" xmatch --format ecsv --output out.ecsv "$input/targets.csv" >stdout 2>stderr || fail "xmatch --output: $(cat stderr)"
cmp -s out.ecsv expected.ecsv || fail "xmatch --output: the file differs from standard output"
[ -s stdout ] && fail "xmatch --output: something went to standard output"
printf 'HIP 1007\nTYC 9349-1071-1\n' >ids.txt
"$program" id --batch ids.txt --format csv >expected.csv 2>/dev/null
"$program" id --batch ids.txt --format csv --output out.csv >stdout 2>stderr || fail "id --batch --output: $(cat stderr)"
cmp -s out.csv expected.csv || fail "id --batch --output: the file differs from standard output"
printf 'old\n' >kept.tsv
"$program" xmatch --output kept.tsv long_bad.csv >/dev/null 2>&1
[ "$(cat kept.tsv)" = old ] || fail "xmatch --output of a bad list: the old file was changed"
ls kept.tsv.* >/dev/null 2>&1 && fail "xmatch --output of a bad list: a temporary file was left"
"$program" xmatch --output no_such_folder/out.tsv "$input/targets.csv" >/dev/null 2>stderr
status=$?
{ [ "$status" = 1 ] && grep -qF "cannot create no_such_folder/out.tsv" stderr; } || fail "--output into a missing folder: exit $status, $(cat stderr)"
"$program" id "HIP 1007" --output out.tsv >/dev/null 2>stderr
[ $? = 2 ] && grep -qF -- "--output needs --batch FILE" stderr || fail "id --output without --batch: $(cat stderr)"

echo "$failures failures"
[ "$failures" = 0 ]
