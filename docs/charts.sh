#!/usr/bin/env bash
# Remakes the finder charts the README shows, with malvoran-cli chart and rsvg-convert:
# the start-up field, a crowded 5° field of the Milky Way and the field of the brightest star
# of the sample Supplement 1. Argument: the malvoran-cli to
# use (default: the native build's).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli=${1:-$here/build/native/cli/malvoran-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

draw() {  # draw NAME RA DEC RADIUS [options]
  local name=$1
  shift
  "$cli" chart "$@" --output "$work/$name.svg"
  rsvg-convert --format=png --output "$work/$name.png" "$work/$name.svg"
  # Few colours are used, so an 8-bit palette keeps the files small.
  convert "$work/$name.png" -strip -colors 64 "PNG8:$here/docs/$name.png"
  echo "docs/$name.png: malvoran-cli chart $*"
}

draw chart-start-up 56.75 24.12 0.35
draw chart-milky-way 167.5 -60 5
draw chart-supplement 155.5 -55.9 0.5
