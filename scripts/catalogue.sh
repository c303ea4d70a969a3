#!/usr/bin/env bash
# Makes the catalogue a build embeds: configures BUILD_DIR and builds its catalogue blob (and,
# with the real files, its Supplement 1 blob). build.sh and release.sh both get their catalogue here.
#
#   bash scripts/catalogue.sh BUILD_DIR sample [CMAKE_ARGS...]
#       the generated sample sky; needs no network. CMAKE_ARGS may name files placed by hand
#       (-DMALVORAN_TYCHO2_DIR=/data/tycho2)
#   bash scripts/catalogue.sh BUILD_DIR real [CMAKE_ARGS...]
#       the public Tycho-2 catalogue and its Supplement 1, fetched into the cache
#       (scripts/fetch-tycho2.sh, which owns the cache and its default place) and converted
#
# Which catalogue it made is recorded beside the blob, in BUILD_DIR/catalog.blob.provenance:
# everything after this step reads that file.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
build=${1:?usage: catalogue.sh BUILD_DIR sample|real [CMAKE_ARGS...]}
mode=${2:?usage: catalogue.sh BUILD_DIR sample|real [CMAKE_ARGS...]}
shift 2

# A blob named by an earlier run (-DMALVORAN_CATALOG_BLOB=...) is forgotten unless named again,
# and so is a folder of Tycho-2 files: without one, the sample sky.
configure=(-S "$here" -B "$build" -DMALVORAN_CATALOG_BLOB= -DMALVORAN_TYCHO2_DIR=)
case $mode in
  sample)
    cmake "${configure[@]}" "$@" >/dev/null
    cmake --build "$build" -j "$jobs" --target catalog_blob ;;
  real)
    # The converters check each file as it arrives, so they are built first.
    cmake "${configure[@]}" "$@" >/dev/null
    cmake --build "$build" -j "$jobs" --target malvoran-convert malvoran-convert-supplement
    cache=$(bash "$here/scripts/fetch-tycho2.sh" "$build/tools/malvoran-convert" \
              "$build/tools/malvoran-convert-supplement" | tail -n 1)
    # Once more, so the build knows the files it converts.
    cmake "${configure[@]}" "$@" -DMALVORAN_TYCHO2_DIR="$cache" >/dev/null
    if ! cmake --build "$build" -j "$jobs" --target catalog_blob supplement_blob; then
      echo "catalogue.sh: the files in $cache did not convert (see the message above); nothing was embedded." >&2
      echo "  Delete the file it names from $cache and run the --real command again to fetch it anew." >&2
      exit 1
    fi ;;
  *)
    echo "usage: catalogue.sh BUILD_DIR sample|real [CMAKE_ARGS...]" >&2
    exit 2 ;;
esac
