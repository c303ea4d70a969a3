#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from the seeds in fuzz/corpus/. New inputs go to build/fuzz/corpus/.
# A crash stops the run with the fuzzer's report and leaves the input in build/fuzz/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
blob=${MALVORAN_FUZZ_BLOB:-$here/build/native/catalog.blob}

CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMALVORAN_FUZZ=ON -DMALVORAN_CATALOG_BLOB="$blob" >/dev/null
cmake --build "$here/build/fuzz" -j "$(nproc)" --target fuzz_targets
# The targets as fuzz/CMakeLists.txt lists them.
mapfile -t targets < "$here/build/fuzz/fuzz-targets.txt"

cd "$here/build/fuzz"
for target in "${targets[@]}"; do
  mkdir -p "corpus/$target"
  echo "== $target for ${seconds}s"
  status=0
  "./fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$here/build/fuzz/$target-" \
    "corpus/$target" "$here/fuzz/corpus/${target#fuzz_}" > "$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|SUMMARY' "$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$target.log"
    exit "$status"
  fi
done
