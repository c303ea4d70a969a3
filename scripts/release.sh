#!/usr/bin/env bash
# Builds the Windows release: dist/Malvoran-VERSION-win64.zip (Malvoran.exe, malvoran-cli.exe,
# README.md, NOTICE) and dist/SHA256SUMS. The same commit gives the same bytes wherever it is
# built (scripts/check-reproducible.sh checks it): paths and dates stay out of the programs,
# the PE time stamp and the zip's dates are the commit's time (SOURCE_DATE_EPOCH if set).
#
#   bash scripts/release.sh           embeds the generated sample sky (offline)
#   bash scripts/release.sh --real    embeds the public Tycho-2 catalogue, fetched as by
#                                     build.sh --real
#
# It builds in build/release/, apart from the development builds.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
real=0
for arg in "$@"; do
  case $arg in
    --real) real=1 ;;
    *) echo "usage: release.sh [--real]" >&2; exit 2 ;;
  esac
done

bash "$here/scripts/install-deps.sh"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
out=$here/build/release
# The release is built without debug information, with the optimisation the tests ran at.
flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
       -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMALVORAN_REPRODUCIBLE=ON)

# The catalogue blob, from a native build of the tools.
mode=sample
[ "$real" = 1 ] && mode=real
bash "$here/scripts/catalogue.sh" "$out/native" "$mode" "${flags[@]}"
provenance=$out/native/catalog.blob.provenance
about=$(sed -n 's/^about: //p' "$provenance")
sha256=$(sed -n 's/^sha256: //p' "$provenance")
if grep -qx 'origin: sample-sky' "$provenance"; then
  catalogue="the $about: 2,539,913 made-up stars in the Tycho-2 catalogue's format, which section 1's
citation does not cover (build with --real for the real catalogue)"
else
  catalogue="the $about; please cite the paper of section 1"
fi

# The two programs, stripped.
cmake -S "$here" -B "$out/windows" "${flags[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw64.cmake" \
  -DMALVORAN_CATALOG_BLOB="$out/native/catalog.blob" -DCMAKE_EXE_LINKER_FLAGS=-s >/dev/null
cmake --build "$out/windows" -j "$jobs" --target Malvoran malvoran-cli

version=$(cat "$out/windows/malvoran-version.txt")
name=Malvoran-$version-win64
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage" "$here/dist"
cp "$out/windows/app/Malvoran.exe" "$out/windows/cli/malvoran-cli.exe" "$here/README.md" "$stage/"
runtime_copyright=/usr/share/doc/mingw-w64-x86-64-dev/copyright
{
  cat "$here/NOTICE"
  printf '\n\n6. The catalogue in this package\n--------------------------------\n\n'
  printf 'Malvoran.exe and malvoran-cli.exe embed %s.\n' "$catalogue"
  printf 'The catalogue blob'"'"'s SHA-256: %s\n' "$sha256"
  printf '\n\n7. The mingw-w64 runtime, file by file\n--------------------------------------\n\n'
  printf 'The copyright file of the runtime these programs were linked with (%s):\n\n' "$runtime_copyright"
  cat "$runtime_copyright"
} > "$stage/NOTICE"
/usr/bin/python3 "$here/scripts/release_zip.py" "$here/dist/$name.zip" "$name" "$SOURCE_DATE_EPOCH" \
  "$stage/Malvoran.exe" "$stage/malvoran-cli.exe" "$stage/README.md" "$stage/NOTICE"
(cd "$here/dist" && sha256sum "$name.zip" > SHA256SUMS)
echo "release.sh: dist/$name.zip"
(cd "$here/dist" && cat SHA256SUMS)
