#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: natively, then the
# Windows test executables under Wine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$@"

echo "== native tests"
ctest --test-dir "$here/build/native" --output-on-failure -j "$(nproc)"
echo "== Windows tests under Wine"
ctest --test-dir "$here/build/windows" --output-on-failure
