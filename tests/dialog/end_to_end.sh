#!/usr/bin/env bash
# End-to-end run of Malvoran.exe on the display in $DISPLAY (the test runs it under xvfb-run):
# waits for the dialog, types a sky region into the fields with xdotool, presses Enter, picks
# the second row with the keyboard, presses "Search nearby" from the keyboard (Tab, Space; the
# focus must stay on it), Tabs on and clicks "Copy table" with the mouse,
# reads the status and details lines back with malvoran-peek and the clipboard with xclip,
# presses Escape and expects exit code 0. LANGUAGE says which texts to expect: English (with a
# full stop, as in the C locale) or Spanish (with a comma, as in es_ES).
#
#   end_to_end.sh MALVORAN_EXE PEEK_EXE [English|Spanish]
set -euo pipefail
exe=$1
peek=$2
language=${3:-English}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_run="$here/scripts/wine-run.sh"

if [ "$language" = Spanish ]; then
    sep=,
    count_prefix="Resultados"
    region_suffix="Por distancia al centro"
    edited="Pulsa Buscar para aplicar los cambios."
    copied="Se han copiado los resultados separados por tabuladores."
else
    sep=.
    count_prefix="Matches"
    region_suffix="Nearest to center first"
    edited="Press Search to apply your changes."
    copied="Copied all result rows as a tab-separated table."
fi
num() { printf '%s' "${1//./$sep}"; }  # a number as it reads on screen

# What Wine printed for Malvoran.exe, shown when a step fails: a crash of Wine itself reads
# differently from a wrong text.
wine_log=$(mktemp)
trap 'rm -f "$wine_log"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    [ -s "$wine_log" ] && { echo "Wine's output for Malvoran.exe:" >&2; cat "$wine_log" >&2; }
    exit 1
}
peek() { "$wine_run" "$peek" "$@" | tr -d '\r'; }
expect_text() {  # control id, expected text
    local actual
    actual=$(peek "$1")
    [ "$actual" = "$2" ] || fail "control $1 reads '$actual', expected '$2'"
    echo "ok: control $1 reads '$2'"
}
expect_focus() {  # control id that should hold the keyboard focus
    local actual
    actual=$(peek focus)
    [ "$actual" = "$1" ] || fail "the keyboard focus is on control $actual, expected $1"
    echo "ok: the keyboard focus is on control $1"
}
click() {  # control id: a left click in the middle of the control
    local x y
    read -r x y < <(peek "$1" center)
    xdotool mousemove --sync "$x" "$y" click 1
    sleep 0.5
}

started=$(date +%s%N)
"$wine_run" "$exe" 2>"$wine_log" &
pid=$!

# The dialog is mapped only after its initialisation, which includes the first search. Right
# after a build the 122 MB executable is read from disk, which can take Wine several seconds.
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --name '^Malvoran$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        code=0
        wait "$pid" || code=$?
        pid=
        fail "Malvoran.exe ended with exit code $code before showing its dialog"
    fi
    sleep 0.05
done
[ -n "$window" ] || fail "no Malvoran window after 30 s"
echo "dialog shown $(( ($(date +%s%N) - started) / 1000000 )) ms after the start of the process"

expect_text 141 "$count_prefix   17   ·   $region_suffix"
expect_text 135 "$(num 0.35)"

# The focus starts on the "Sky region" button; Tab moves to each field, selecting its text,
# so typing replaces it. Both decimal points are accepted whatever the locale.
xdotool windowfocus --sync "$window"
xdotool key --delay 50 Tab
xdotool type --delay 20 '3.14142312'
xdotool key --delay 50 Tab
xdotool type --delay 20 -- '-88.36287286'
xdotool key --delay 50 Tab
xdotool type --delay 20 '0,25'
sleep 0.3
expect_text 141 "$edited"
xdotool key Return
sleep 0.5
expect_text 141 "$count_prefix   13   ·   $region_suffix"
expect_text 133 "3.14142312"
expect_text 143 "BT − VT   $(num 0.070)     |     μRA*   $(num 14.3)     μDec   $(num 2.0)   mas/yr"

# Tab past the Search button into the table; Down selects the second row, TYC 9502-246-1.
xdotool key --delay 80 Tab Tab Down
sleep 0.3
expect_text 143 "BT − VT   $(num 1.402)     |     μRA*   $(num -1.4)     μDec   $(num -8.9)   mas/yr"
# "Search nearby" from the keyboard: Tab to it and press Space. The search disables and enables
# the button on its way; the keyboard focus must stay on it, and Tab must still move on.
xdotool key --delay 80 Tab
expect_focus 144
xdotool key space
sleep 0.5
expect_focus 144
expect_text 133 "$(num 5.89144091)"
expect_text 134 "$(num -88.34930838)"
expect_text 135 "$(num 0.25)"
status=$(peek 141)
[[ "$status" =~ ^"$count_prefix   "[0-9]+"   ·   $region_suffix"$ ]] || fail "status after Search nearby: '$status'"
echo "ok: status after Search nearby reads '$status'"
expect_text 143 "BT − VT   $(num 1.402)     |     μRA*   $(num -1.4)     μDec   $(num -8.9)   mas/yr"

xdotool key Tab
sleep 0.3
expect_focus 145
click 145  # Copy table
expect_text 141 "$copied"
clip=$(mktemp)
xclip -o -selection clipboard > "$clip" || fail "nothing on the clipboard"
header=$'TYC\tHIP\tRA_ICRS_deg\tDec_ICRS_deg\tBT_mag\tVT_mag\tSeparation_arcmin\tPM_RAcosDec_mas_yr\tPM_Dec_mas_yr'
first=$'TYC 9502-246-1\t\t5.89144091\t-88.34930838\t13.651\t12.249\t0.000\t-1.4\t-8.9'
lines=$(tr -d '\r' < "$clip" | wc -l)
count=${status#"$count_prefix   "}
count=${count%%" "*}
[ "$(tr -d '\r' < "$clip" | sed -n 1p)" = "$header" ] || fail "clipboard header: $(sed -n 1p "$clip" | od -c | head -3)"
[ "$(tr -d '\r' < "$clip" | sed -n 2p)" = "$first" ] || fail "clipboard line 2: $(sed -n 2p "$clip" | od -c | head -5)"
[ "$lines" -eq $((count + 1)) ] || fail "clipboard has $lines lines for $count results"
grep -q ',' "$clip" && fail "the clipboard text holds a comma"
echo "ok: the clipboard holds the header and $count result lines, first $(tr -d '\r' < "$clip" | sed -n 2p | tr '\t' '|')"
rm -f "$clip"

xdotool key Escape
set +e
wait "$pid"
code=$?
set -e
pid=
[ "$code" -eq 0 ] || fail "exit code $code after Escape, expected 0"
echo "ok: Escape ended Malvoran.exe with exit code 0"
