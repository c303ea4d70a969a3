#!/bin/sh
# chart --output on a disk that fills up: a tmpfs of 64 KiB mounted in a mount namespace of
# this process alone (run under unshare, so no mount outlives the test). A chart that fits is
# written whole; one that runs out of room half way, or finds the disk already full, ends with
# status 1 and the message, leaves the older file under its name and no .part file.
#   unshare --user --map-root-user --mount sh chart_on_a_full_disk.sh PROGRAM WORK_DIR
set -u
program=$1 work=$2
mkdir -p "$work/disk" || exit 1
mount -t tmpfs -o size=64k tmpfs "$work/disk" || { echo "cannot mount a tmpfs at $work/disk" >&2; exit 1; }
cd "$work/disk" || exit 1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A chart of 3.5 kB fits and is written whole.
"$program" chart 10 10 0.01 > ../small_expected.svg
"$program" chart 10 10 0.01 --output small.svg || fail "a small chart on a disk with room: exit $?"
cmp -s small.svg ../small_expected.svg || fail "the small chart differs from the one on stdout"

# expect_full NAME OLDER ARGS...: the chart to NAME fails with the message; NAME keeps OLDER
# (nothing when OLDER is empty), and no .part file is left.
expect_full() {
  name=$1 older=$2
  shift 2
  rm -f "$name"
  [ -z "$older" ] || printf '%s' "$older" > "$name" || fail "cannot write $name before the run"
  "$program" chart "$@" --output "$name" 2> ../stderr
  status=$?
  [ "$status" = 1 ] || fail "chart $* to $name: exit $status"
  grep -qF "cannot write the chart to $name (" ../stderr && grep -qF "No space left on device" ../stderr ||
    fail "chart $* to $name: stderr: $(cat ../stderr)"
  if [ -n "$older" ]; then
    [ "$(cat "$name")" = "$older" ] || fail "$name lost its older bytes: $(head -c 40 "$name")"
  else
    [ ! -e "$name" ] || fail "$name made by a failed run"
  fi
  [ -z "$(find . -name '*.part')" ] || fail "left behind: $(find . -name '*.part')"
}

# 2.6 MB on a disk of 64 KiB: room runs out half way.
expect_full wide.svg "an older chart" 167.5 -60 5
# The disk filled to the last block first: even the small chart finds no room.
head -c 1000000 /dev/zero > filler 2>/dev/null
[ "$(df -P . | awk 'NR == 2 { print $4 }')" = 0 ] || fail "the disk is not full: $(df -P . | tail -1)"
expect_full small.svg "an older chart" 10 10 0.01
expect_full new.svg "" 10 10 0.01

echo "$failures failures"
[ "$failures" = 0 ]
