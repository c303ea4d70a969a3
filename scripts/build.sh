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

real=0
args=()
for arg in "$@"; do
  if [ "$arg" = --real ]; then real=1; else args+=("$arg"); fi
done

# A blob named by an earlier run (-DMALVORAN_CATALOG_BLOB=...) is forgotten unless named again.
native=(-S "$here" -B "$here/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMALVORAN_CATALOG_BLOB=)
if [ "$real" = 1 ]; then
  cache=${MALVORAN_CACHE:-$HOME/.cache/malvoran/tycho2}
  mkdir -p "$cache"
  cache=$(cd "$cache" && pwd)
  # The converter checks each file as it arrives, so it is built first.
  cmake "${native[@]}" "${args[@]}" -DMALVORAN_TYCHO2_DIR="$cache" >/dev/null
  cmake --build "$here/build/native" -j "$jobs" --target malvoran-convert
  MALVORAN_CACHE=$cache bash "$here/scripts/fetch-tycho2.sh" "$here/build/native/tools/malvoran-convert" >/dev/null
  # Once more, so the build knows the files it converts.
  cmake "${native[@]}" "${args[@]}" -DMALVORAN_TYCHO2_DIR="$cache" >/dev/null
  if ! cmake --build "$here/build/native" -j "$jobs" --target catalog_blob; then
    echo "build.sh: the files in $cache did not convert (see the message above); nothing was embedded." >&2
    echo "  Delete the file it names and run the --real command again to fetch it anew." >&2
    exit 1
  fi
else
  # Without --real the sample sky is embedded, whatever an earlier run chose.
  cmake "${native[@]}" -DMALVORAN_TYCHO2_DIR= "${args[@]}" >/dev/null
fi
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

# After a conversion, the last word: how the embedded blob compares with Tycho-2's published
# figures (a warning for each that differs).
if grep -Eq '^MALVORAN_TYCHO2_DIR:[A-Z]+=.' "$here/build/native/CMakeCache.txt"; then
  "$here/build/native/tools/malvoran-convert" --figures "$here/build/native/catalog.blob"
fi
