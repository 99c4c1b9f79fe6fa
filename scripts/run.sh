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
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
real=0
if [ "${1:-}" = "--real" ]; then
  real=1
  shift
fi

if [ "${PELMAR_DEMO_NAMESPACE:-}" != "1" ]; then
  bash "$here/scripts/install-deps.sh"
  echo "building (the first build takes a few minutes) ..."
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
  if ! unshare --mount true 2>/dev/null; then
    echo "The demonstration runs Pelmar in a private mount namespace (unshare --mount), so" >&2
    echo "that its server names resolve to this machine only. That needs root (or a system" >&2
    echo "that allows mount namespaces); run it as root, or use --real to run against this" >&2
    echo "machine's own network and Wine's own net." >&2
    exit 1
  fi
  # Wine's own processes must start inside the namespace too: end the prefix's server first.
  wineserver -k 2>/dev/null || true
  PELMAR_DEMO_NAMESPACE=1 exec unshare --mount --fork bash "$0" "$@"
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
{
  echo "127.0.0.1 localhost"
  for i in 1 2 3 4; do echo "127.0.1.$i srv0$i"; done
} >"$demo/hosts"
echo "hosts: files" >"$demo/nsswitch.conf"
mount --bind "$demo/hosts" /etc/hosts
mount --bind "$demo/nsswitch.conf" /etc/nsswitch.conf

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
