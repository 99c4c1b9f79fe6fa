#!/usr/bin/env bash
# The version is written once, in the top CMakeLists.txt's project(). Builds pelmar.exe and its
# MSI from a copy of the sources with another version number and checks that the program's
# output, its version resource, its manifest and the MSI all show that number.
# The copy and its build stay in build/version/ between runs: each run copies only the files
# that differ from the copy (and removes the copy's files that are gone), so the build there
# redoes only what changed. Closes with "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
version=9.8.7
copy="$root/build/version/src"
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/check.sh
source "$root/tests/support/check.sh"

# The sources with the other version number: a file is written only when its content differs.
mkdir -p "$copy"
(cd "$root" && git ls-files -z --cached --others --exclude-standard) >"$work/files"
while IFS= read -r -d '' file; do
  [ -f "$root/$file" ] || continue # deleted, not yet staged
  source_file="$root/$file"
  if [ "$file" = CMakeLists.txt ]; then
    sed "s/^project(pelmar VERSION [0-9.]*/project(pelmar VERSION $version/" "$root/$file" \
      >"$work/CMakeLists.txt"
    source_file="$work/CMakeLists.txt"
  fi
  if ! cmp -s "$source_file" "$copy/$file"; then
    mkdir -p "$(dirname "$copy/$file")"
    cp "$source_file" "$copy/$file"
  fi
  printf '%s\n' "$file" >>"$work/kept"
done <"$work/files"
(cd "$copy" && find . -path ./build -prune -o -type f -printf '%P\n') | sort >"$work/present"
sort -o "$work/kept" "$work/kept"
comm -23 "$work/present" "$work/kept" | while IFS= read -r gone; do rm -f "$copy/$gone"; done
grep -q "^project(pelmar VERSION $version" "$copy/CMakeLists.txt" || {
  echo "FAIL the copy's CMakeLists.txt does not say version $version"
  echo "version: 0 passed, 1 failed"
  exit 1
}
build="$copy/build/win64"
if ! ( ([ -f "$build/build.ninja" ] || cmake --preset win64 -S "$copy" >/dev/null) &&
  cmake --build "$build" --target pelmar msi >/dev/null); then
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
