#!/usr/bin/env bash
# Builds the release of the current commit twice, in two fresh clones in different folders,
# and compares the SHA-256 of Malvoran.exe, malvoran-cli.exe and the zip. Exit status 0 when
# all three match. Arguments go to release.sh (e.g. --real).
#
#   bash scripts/check-reproducible.sh [--real]     (MALVORAN_REPRO_DIR: where to build;
#                                                    default a new folder under /tmp,
#                                                    removed when the builds agree)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$here" rev-parse HEAD)
[ -z "$(git -C "$here" status --porcelain --untracked-files=no)" ] ||
  echo "check-reproducible: note: uncommitted changes are not part of the check; it builds $commit" >&2
if [ -n "${MALVORAN_REPRO_DIR:-}" ]; then
  work=$MALVORAN_REPRO_DIR
else
  # A folder of its own, removed when the builds agree; kept with its logs when they do not.
  work=$(mktemp -d /tmp/malvoran-repro.XXXXXX)
  status=1
  trap '[ "$status" = 0 ] && rm -rf "$work"' EXIT
fi

for side in first second-build; do
  dir=$work/$side
  rm -rf "$dir"
  git clone --quiet --no-local "$here" "$dir"
  git -C "$dir" checkout --quiet --detach "$commit"
  echo "== release build in $dir"
  start=$SECONDS
  bash "$dir/scripts/release.sh" "$@" > "$work/$side.log" 2>&1 || { tail -n 30 "$work/$side.log"; exit 1; }
  echo "   took $((SECONDS - start)) s"
done

status=0
version=$(cat "$work/first/build/release/windows/malvoran-version.txt")
for file in build/release/windows/app/Malvoran.exe build/release/windows/cli/malvoran-cli.exe \
            "dist/Malvoran-$version-win64.zip"; do
  a=$(sha256sum < "$work/first/$file" | cut -d' ' -f1)
  b=$(sha256sum < "$work/second-build/$file" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same      $a  $(basename "$file")"
  else
    echo "DIFFERENT $a / $b  $(basename "$file")"
    status=1
  fi
done
[ "$status" = 0 ] && echo "check-reproducible: $commit builds to the same bytes in two folders" ||
  echo "check-reproducible: the two builds differ" >&2
exit "$status"
