#!/usr/bin/env bash
# Configures and builds both targets: build/native (core, tools, tests, benchmarks, the
# catalogue blob) and build/windows (the Windows programs, embedding the native build's blob).
#
#   bash scripts/build.sh            embeds the generated sample sky; needs no network
#   bash scripts/build.sh --real     downloads the public Tycho-2 catalogue into the cache
#                                    (scripts/fetch-tycho2.sh) and embeds it
#
# Extra arguments go to the native configure, e.g. -DMALVORAN_TYCHO2_DIR=/data/tycho2 for
# files placed by hand.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

mode=sample
args=()
for arg in "$@"; do
  if [ "$arg" = --real ]; then mode=real; else args+=("$arg"); fi
done

native=$here/build/native
bash "$here/scripts/catalogue.sh" "$native" "$mode" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}"
cmake --build "$native" -j "$jobs"

# The Windows build embeds the native build's blob, and reads beside it which catalogue it is.
cmake -S "$here" -B "$here/build/windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw64.cmake" \
  -DMALVORAN_CATALOG_BLOB="$native/catalog.blob" >/dev/null
cmake --build "$here/build/windows" -j "$jobs"

# After a conversion, the last word: how the embedded blob compares with Tycho-2's published
# figures (a warning for each that differs).
if grep -qx 'origin: tycho2' "$native/catalog.blob.provenance"; then
  "$native/tools/malvoran-convert" --figures "$native/catalog.blob"
fi
