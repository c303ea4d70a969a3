#!/usr/bin/env bash
# Runs a command on a virtual display of its own, for the tests that open windows under Wine.
# A Wine server still running from a windowless run (the command-line tests just before) keeps
# a desktop without a display, on which no dialog can be created; so it first waits for that
# server to end.
#
#   on_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}  # the prefix scripts/wine-run.sh uses
[ -f "$WINEPREFIX/system.reg" ] && { wineserver -w 2>/dev/null || true; }
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
