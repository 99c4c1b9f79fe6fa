#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the core's unit tests
# (native, AddressSanitizer and UBSan), a bounded fuzzing run of the settings reader, the
# settings checker pelmar-check (native), the checks of the Windows programs, the end-to-end
# tests of pelmar.exe and pelmar-check.exe under Wine, the window tests under Xvfb, the
# installer test and a build with another version number. Closes with "N passed, N failed"
# over the suites.
set -uo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
# Private mount namespaces, /etc/hosts and /etc/nsswitch.conf: checked before installing and
# building, and said what is wrong and the usual remedy.
bash tests/support/namespace.sh || { echo "suites: 0 passed, 1 failed"; exit 1; }
bash scripts/install-deps.sh
bash scripts/build.sh native win64 win32 || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
failures=()
tally() {
  if [ "$2" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$1")
  fi
}
suite() {
  local name=$1
  shift
  echo "=== $name"
  "$@"
  tally "$name" $?
}
# The fuzzing run takes its 60 s on one core while the suites that mostly wait for Wine run
# beside it; its output is shown whole, in its place, when it has ended.
work=$(mktemp -d)
fuzz_pid=
trap '[ -n "$fuzz_pid" ] && kill "$fuzz_pid" 2>/dev/null; rm -rf "$work"' EXIT
bash tests/fuzz/run_fuzzer.sh build/native >"$work/fuzz.txt" 2>&1 &
fuzz_pid=$!

suite "core unit tests" ctest --preset native --output-on-failure
suite "pelmar-check (native)" python3 tests/check/run_check.py build/native
suite "Windows binaries" python3 tests/check_binaries.py build/win64 build/win32
suite "end-to-end under Wine" python3 tests/e2e/run_e2e.py build/win64
suite "logon window under Xvfb" python3 tests/gui/run_gui.py build/win64
echo "=== settings reader fuzzing"
wait "$fuzz_pid"
code=$?
fuzz_pid=
cat "$work/fuzz.txt"
tally "settings reader fuzzing" "$code"
suite "installer" bash tests/msi/run_msi.sh
suite "another version number" bash tests/version/run_version.sh

echo "=== took $(($(date +%s) - start)) s"
((failed)) && echo "failed suites: ${failures[*]}"
echo "suites: $passed passed, $failed failed"
((failed == 0))
