#!/usr/bin/env bash
# The work that long lists share among threads (the reader's pieces, the cross-match's workers,
# the next part matched while one is written, the slices written in order, id --batch's
# passes), built with ThreadSanitizer and run on 3 and 8 threads: any race stops the run with
# its report, and every table must be the native build's, byte for byte.
#   bash scripts/race-check.sh      after scripts/build.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=$here/build/native
build=$here/build/tsan
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALVORAN_TSAN=ON \
  -DMALVORAN_CATALOG_BLOB="$native/catalog.blob" >/dev/null
cmake --build "$build" -j "$(nproc)" --target malvoran-cli table_tests cross_match_tests identifier_batch_tests
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"

work=$build/race-check
rm -rf "$work" && mkdir -p "$work" && cd "$work"
# 1.2 million targets with quoted names over the sky, half of them on stars: three parts of a
# file, so that one is read again and matched while another is written.
awk 'BEGIN { srand(11); print "id,name,ra,dec,mag"
  for (i = 0; i < 1200000; i++) printf "%d,\"Field %d, star \"\"%d\"\"\",%.7f,%.7f,%.2f\n", i, i % 97, i, rand() * 360, rand() * 180 - 90, 6 + rand() * 10 }' > targets.csv
awk 'BEGIN { for (i = 0; i < 300000; i++) printf "TYC %d-%d-1\nHIP %d\n", 1 + i % 9000, 1 + i % 700, 1 + i % 120000 }' > ids.txt

failures=0
same() { # WHAT, then the command's arguments; standard input from $input, if set
  local what=$1; shift
  "$native/cli/malvoran-cli" "$@" < "${input:-/dev/null}" > expected.out
  if ! "$build/cli/malvoran-cli" "$@" < "${input:-/dev/null}" > got.out 2> got.err; then
    echo "FAIL: $what: $(head -c 2000 got.err)"; failures=$((failures + 1)); return
  fi
  if cmp -s expected.out got.out; then echo "ok: $what"; else echo "FAIL: $what: not the native build's table"; failures=$((failures + 1)); fi
}
for threads in 3 8; do
  export MALVORAN_THREADS=$threads
  for test in table_tests cross_match_tests identifier_batch_tests; do
    if "$build/tests/$test" --gtest_brief=1 > test.out 2>&1; then echo "ok: $test on $threads threads"
    else echo "FAIL: $test on $threads threads"; tail -40 test.out; failures=$((failures + 1)); fi
  done
  same "xmatch on $threads threads" xmatch targets.csv
  same "xmatch --all --supplement --keep-unmatched on $threads threads" xmatch --all --radius 5 --supplement --keep-unmatched targets.csv
  same "xmatch --epoch on $threads threads" xmatch --epoch 2016 --format votable targets.csv
  input=targets.csv same "xmatch from standard input on $threads threads" xmatch -
  same "id --batch on $threads threads" id --batch ids.txt --supplement --keep-unmatched
done
echo "$failures failures"
[ "$failures" = 0 ]
