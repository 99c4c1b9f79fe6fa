#!/usr/bin/env bash
# Builds Pelmar and runs it under Wine; arguments are passed through (without arguments it
# opens the logon window on the X display in DISPLAY).
#
# By default this is a demonstration that touches nothing outside this machine: Pelmar runs in
# a private mount namespace whose hosts file maps srv01 to srv04 to loopback addresses (no
# name query leaves the machine), with a test-double net.exe first on the search path (no
# drive is really connected), and with build/demo/pelmar.ini beside the program (made from
# docs/pelmar.ini.example at the first run; edit it freely). Afterwards it prints the net use
# command lines Pelmar ran, passwords masked, and Pelmar's exit code.
#
#   bash scripts/run.sh [-verbinden | -trennen | -version ...]
#   bash scripts/run.sh --real [...]   the machine's own name resolution and Wine's own net
#                                      (which fails every net use); never used by the tests
#
# The Wine prefix is $PELMAR_WINEPREFIX, or ~/.pelmar-wine.
#
# Before installing or building anything it checks what the run needs from this machine: the
# private mount namespace (tests/support/namespace.sh says why it is refused and the usual
# remedy), and an X display when the logon window is to open.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
real=0
if [ "${1:-}" = "--real" ]; then
  real=1
  shift
fi

if [ "${PELMAR_DEMO_NAMESPACE:-}" != "1" ]; then
  window=1
  for arg in "$@"; do
    case "${arg,,}" in -verbinden | -trennen | -version) window=0 ;; esac
  done
  if [ "$window" = 1 ] && [ -z "${DISPLAY:-}" ]; then
    echo "No X display (DISPLAY is not set): the logon window cannot open, and Pelmar would" >&2
    echo "end at once with exit code 0. Give it a display, for example the virtual one that" >&2
    echo "the tests use (Xvfb, installed with Pelmar's dependencies; xdotool and import can" >&2
    echo "then drive it and take screenshots):" >&2
    echo "    Xvfb :99 & DISPLAY=:99 bash scripts/run.sh" >&2
    echo "or run one of the unattended modes: bash scripts/run.sh -verbinden" >&2
    exit 1
  fi
  if [ "$real" = 0 ]; then
    bash "$here/tests/support/namespace.sh"
  fi
  bash "$here/scripts/install-deps.sh"
  bash "$here/scripts/build.sh" win64
  export WINEPREFIX="${PELMAR_WINEPREFIX:-$HOME/.pelmar-wine}" WINEDEBUG=-all
  export WINEDLLOVERRIDES=winemenubuilder.exe=d
  if [ ! -d "$WINEPREFIX" ]; then
    echo "creating the Wine prefix $WINEPREFIX ..."
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  if [ "$real" = 1 ]; then
    set +e
    wine "$here/build/win64/src/win32/pelmar.exe" "$@"
    code=$?
    set -e
    echo "pelmar exit code: $code" >&2
    exit "$code"
  fi
  # Wine's own processes must start inside the namespace too: end the prefix's server first.
  wineserver -k 2>/dev/null || true
  # srv01 to srv04 resolve to 127.0.1.1 to 127.0.1.4, and nothing else but localhost.
  PELMAR_DEMO_NAMESPACE=1 exec python3 "$here/tests/support/isolation.py" run \
    srv01=127.0.1.1 srv02=127.0.1.2 srv03=127.0.1.3 srv04=127.0.1.4 -- bash "$0" "$@"
fi

# --- inside the private mount namespace ---------------------------------------------------
demo="$here/build/demo"
mkdir -p "$demo/net"
cp "$here/build/win64/src/win32/pelmar.exe" "$demo/pelmar.exe"
cp "$here/build/win64/tests/e2e/net.exe" "$demo/net/net.exe"
if [ ! -f "$demo/pelmar.ini" ]; then
  cp "$here/docs/pelmar.ini.example" "$demo/pelmar.ini"
  echo "wrote $demo/pelmar.ini from docs/pelmar.ini.example"
fi
windows() { echo "Z:${1//\//\\}"; }
: >"$demo/net.jsonl"
export WINEPATH PELMAR_TEST_NETLOG
WINEPATH="$(windows "$demo/net")"
PELMAR_TEST_NETLOG="$(windows "$demo/net.jsonl")"
echo "settings: $demo/pelmar.ini; srv01-srv04 resolve to 127.0.1.1-4; net is a test double"
set +e
wine "$demo/pelmar.exe" "$@"
code=$?
set -e
wineserver -k 2>/dev/null || true
python3 - "$demo/net.jsonl" <<'EOF'
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
print(f"net was started {len(calls)} time(s):")
for call in calls:
    argv = call["argv"]
    if any(a.startswith("/USER:") for a in argv):
        argv = argv[:-1] + ["****"]  # the password is the last argument
    print("  " + " ".join(argv))
EOF
echo "pelmar exit code: $code"
exit "$code"
