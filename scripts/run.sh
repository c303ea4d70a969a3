#!/usr/bin/env bash
# Installs what is missing, builds, and says what was built.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$@"
echo "Built the catalogue blob $here/build/native/catalog.blob and the Windows build in $here/build/windows."
