#!/usr/bin/env bash
# Takes docs/malvoran-dialog.png (English, the C locale) or, with "es", docs/malvoran-dialog-es.png
# (Spanish with a decimal comma, the es_ES locale): Malvoran.exe after start-up, in a Wine
# virtual desktop (which draws the window frame) on a virtual display.
#
#   docs/screenshot.sh [build/windows/app/Malvoran.exe] [es]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${1:-$here/build/windows/app/Malvoran.exe}
if [ "${2:-}" = es ]; then
  out=$here/docs/malvoran-dialog-es.png
  export LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8
else
  out=$here/docs/malvoran-dialog.png
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
fi

xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
  "$1/scripts/wine-run.sh" explorer /desktop=Malvoran,860x640 "$2" &
  pid=$!
  sleep 8
  import -window root "$3.full.png"
  xdotool key Escape
  sleep 1
  kill $pid 2>/dev/null || true
' _ "$here" "$exe" "$out"
# The dialog with its frame, cut out of the desktop; 24-bit, since a palette shifts the colours.
convert "$out.full.png" -crop 844x598+8+21 +repage -strip "PNG24:$out"
rm "$out.full.png"
echo "wrote $out"
