#!/usr/bin/env bash
# Builds Pelmar and takes the screenshot of its window for the docs (docs/logon-window.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh win64 >/dev/null
python3 tests/gui/screenshot.py build/win64
