#!/usr/bin/env bash
# A bounded fuzzing run of the settings reader: 60 seconds, 512 MB, 5 s per input.
set -euo pipefail
build=${1:-build/native}
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work"/
"$build/tests/fuzz/settings_fuzzer" -max_total_time="${PELMAR_FUZZ_SECONDS:-60}" \
  -rss_limit_mb=512 -timeout=5 -max_len=4096 -print_final_stats=1 "$work" 2>&1 | tail -n 12
