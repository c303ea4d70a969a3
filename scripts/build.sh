#!/usr/bin/env bash
# Configures and builds both targets: build/native (core, tools, tests, benchmarks, the
# catalogue blob) and build/windows (the Windows programs, embedding the native build's blob).
# Extra arguments go to the native configure, e.g. -DMALVORAN_TYCHO2_DIR=/data/tycho2.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

cmake -S "$here" -B "$here/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$here/build/native" -j "$jobs"

# The Windows build cannot tell whether the native build's blob is the generated sample sky, so
# it is told: it is when the native build was given neither a Tycho-2 folder nor a blob.
if grep -Eq '^MALVORAN_(TYCHO2_DIR|CATALOG_BLOB):[A-Z]+=.' "$here/build/native/CMakeCache.txt"; then
  blob_is_sample=OFF
else
  blob_is_sample=ON
fi
cmake -S "$here" -B "$here/build/windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw64.cmake" \
  -DMALVORAN_CATALOG_BLOB="$here/build/native/catalog.blob" -DMALVORAN_BLOB_IS_SAMPLE=$blob_is_sample >/dev/null
cmake --build "$here/build/windows" -j "$jobs"
