#!/usr/bin/env bash
# Builds what the benchmark needs and prints its table (see bench/run_bench.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh win64 bench >/dev/null
python3 bench/run_bench.py
