#!/usr/bin/env bash
# Installs what is missing, builds, and starts Malvoran.exe under Wine (on a virtual display
# when there is no real one).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$@"

exe="$here/build/windows/app/Malvoran.exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display found: running Malvoran.exe on a virtual display (Xvfb), so its window is not visible. Stop it with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$here/scripts/wine-run.sh" "$exe"
fi
exec bash "$here/scripts/wine-run.sh" "$exe"
