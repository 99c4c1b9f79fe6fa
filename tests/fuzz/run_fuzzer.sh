#!/usr/bin/env bash
# A bounded fuzzing run of the settings reader: 60 seconds, 512 MB, 5 s per input. Shows a
# progress line every 10 seconds (inputs run, coverage), then libFuzzer's closing lines.
set -euo pipefail
build=${1:-build/native}
here="$(cd "$(dirname "$0")" && pwd)"
seconds=${PELMAR_FUZZ_SECONDS:-60}
work=$(mktemp -d)
fuzzer_pid=
# Ends only the fuzzer this script started, by its process id.
trap '[ -n "$fuzzer_pid" ] && kill "$fuzzer_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"
"$build/tests/fuzz/settings_fuzzer" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 \
  -max_len=4096 -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1 &
fuzzer_pid=$!
elapsed=0
while kill -0 "$fuzzer_pid" 2>/dev/null; do
  sleep 1
  elapsed=$((elapsed + 1))
  if ((elapsed % 10 == 0)) && kill -0 "$fuzzer_pid" 2>/dev/null; then
    # libFuzzer's status lines: "#RUNS  NEW|REDUCE|pulse  cov: N ft: N corp: N/… exec/s: N …"
    status=$(grep -a '^#[0-9]' "$work/log" | tail -n 1 || true)
    runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$status")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
    echo "fuzzing: ${elapsed} s of ${seconds}, ${runs:-0} inputs run, coverage ${cov:-?}"
  fi
done
set +e
wait "$fuzzer_pid"
code=$?
set -e
fuzzer_pid=
tail -n 12 "$work/log"
exit "$code"
