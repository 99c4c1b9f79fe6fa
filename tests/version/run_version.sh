#!/usr/bin/env bash
# The version is written once, in the top CMakeLists.txt's project(). Builds pelmar.exe and its
# MSI from a copy of the sources with another version number and checks that the program's
# output, its version resource, its manifest and the MSI all show that number.
# Closes with "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
version=9.8.7
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../check.sh
source "$root/tests/check.sh"

mkdir "$work/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$work/src")
sed -i "s/^project(pelmar VERSION [0-9.]*/project(pelmar VERSION $version/" "$work/src/CMakeLists.txt"
build="$work/src/build/win64"
if ! (cmake --preset win64 -S "$work/src" >/dev/null && cmake --build "$build" --target pelmar msi >/dev/null); then
  echo "FAIL building with version $version"
  echo "version: 0 passed, 1 failed"
  exit 1
fi

check "version resource and manifest say $version" python3 "$root/tests/check_binaries.py" "$build"
msi="$build/pelmar-$version-x64.msi"
check "the MSI is named for $version" test -f "$msi"
msiinfo export "$msi" Property >"$work/property.idt" 2>/dev/null
check "the MSI's ProductVersion is $version" grep -qP "^ProductVersion\t${version//./\\.}\r?\$" "$work/property.idt"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
wineboot -i >/dev/null 2>&1
wine "$build/src/win32/pelmar.exe" -version >"$work/out.txt" 2>/dev/null
check "pelmar.exe -version prints $version" grep -qx "Version: $version" "$work/out.txt"
echo "version: $passed passed, $failed failed"
((failed == 0))
