#!/usr/bin/env bash
# End-to-end run of Malvoran.exe on the display in $DISPLAY (the test runs it under xvfb-run):
# waits for the dialog, types a sky region into the fields with xdotool, presses Enter, reads
# the status and details lines back with malvoran-peek, presses Escape and expects exit code 0.
#
#   end_to_end.sh MALVORAN_EXE PEEK_EXE
set -euo pipefail
exe=$1
peek=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_run="$here/scripts/wine-run.sh"

fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
peek() { "$wine_run" "$peek" "$1" | tr -d '\r'; }
expect_text() {  # control id, expected text
    local actual
    actual=$(peek "$1")
    [ "$actual" = "$2" ] || fail "control $1 reads '$actual', expected '$2'"
    echo "ok: control $1 reads '$2'"
}

started=$(date +%s%N)
"$wine_run" "$exe" &
pid=$!

# The dialog is mapped only after its initialisation, which includes the first search.
window=
for _ in $(seq 1 240); do
    window=$(xdotool search --name '^Malvoran$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "Malvoran.exe ended before showing its dialog"
    sleep 0.05
done
[ -n "$window" ] || fail "no Malvoran window after 12 s"
echo "dialog shown $(( ($(date +%s%N) - started) / 1000000 )) ms after the start of the process"

expect_text 141 "Matches   17   ·   Nearest to center first"

# The focus starts on the "Sky region" button; Tab moves to each field, selecting its text,
# so typing replaces it.
xdotool windowfocus --sync "$window"
xdotool key --delay 50 Tab
xdotool type --delay 20 '3.14142312'
xdotool key --delay 50 Tab
xdotool type --delay 20 -- '-88.36287286'
xdotool key --delay 50 Tab
xdotool type --delay 20 '0,25'
sleep 0.3
expect_text 141 "Press Search to apply your changes."
xdotool key Return
sleep 0.5
expect_text 141 "Matches   13   ·   Nearest to center first"
expect_text 133 "3.14142312"
expect_text 143 "BT − VT   0.070     |     μRA*   14.3     μDec   2.0   mas/yr"

xdotool key Escape
set +e
wait "$pid"
code=$?
set -e
pid=
[ "$code" -eq 0 ] || fail "exit code $code after Escape, expected 0"
echo "ok: Escape ended Malvoran.exe with exit code 0"
