#!/usr/bin/env bash
# Builds Pelmar and runs it under Wine; arguments are passed through. Without arguments it
# opens the logon window (on the X display in DISPLAY). Settings are read from pelmar.ini
# beside the program (build/win64/src/win32/) or from the Wine user's profile folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" win64 >/dev/null
export WINEPREFIX="${PELMAR_WINEPREFIX:-$HOME/.pelmar-wine}" WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
[ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
set +e
wine "$here/build/win64/src/win32/pelmar.exe" "$@"
code=$?
set -e
echo "pelmar exit code: $code" >&2
exit "$code"
