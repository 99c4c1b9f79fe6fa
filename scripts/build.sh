#!/usr/bin/env bash
# Configures and builds the given presets (default: win64). Says "building …" only for a preset
# that has something to build (and that the first build takes a few minutes, when there is
# none yet); an up-to-date build prints nothing but ninja's own line.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in "${@:-win64}"; do
  if [ ! -f "build/$preset/build.ninja" ]; then
    echo "building $preset (the first build takes a few minutes) ..." >&2
    cmake --preset "$preset" >/dev/null
  elif ! ninja -C "build/$preset" -n 2>/dev/null | grep -q "^ninja: no work to do"; then
    echo "building $preset ..." >&2
  fi
  cmake --build --preset "$preset"
done
