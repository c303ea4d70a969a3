#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: natively, the Windows
# test executables under Wine, the native tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the work shared among threads under ThreadSanitizer, and each
# fuzz target for a few seconds.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$@"

echo "== native tests"
ctest --test-dir "$here/build/native" --output-on-failure -j "$(nproc)"
echo "== Windows tests under Wine"
ctest --test-dir "$here/build/windows" --output-on-failure
echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# It embeds the native build's blob too, and reads beside it which catalogue it is.
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMALVORAN_SANITIZE=ON -DMALVORAN_CATALOG_BLOB="$here/build/native/catalog.blob" >/dev/null
cmake --build "$here/build/sanitize" -j "$(nproc)"
ctest --test-dir "$here/build/sanitize" --output-on-failure -j "$(nproc)"
echo "== the work shared among threads under ThreadSanitizer"
bash "$here/scripts/race-check.sh"
echo "== fuzz targets, briefly"
bash "$here/scripts/fuzz.sh" 5
