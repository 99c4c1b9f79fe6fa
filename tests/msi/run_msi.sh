#!/usr/bin/env bash
# The installer: the 32-bit package's tables (msiinfo), and the same package around the
# 64-bit program installed, run and removed under Wine in a prefix of its own.
# Closes with "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/win32/CMakeCache.txt")
msi32="$root/build/win32/pelmar-$version-x86.msi"
msi64="$root/build/win64/pelmar-$version-x64.msi"
# shellcheck source=../support/check.sh
source "$root/tests/support/check.sh"

for msi in "$msi32" "$msi64"; do
  [ -f "$msi" ] || { echo "FAIL no package $msi"; echo "installer: 0 passed, 1 failed"; exit 1; }
done
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

# --- the 32-bit package's tables ---------------------------------------------------------
msiinfo export "$msi32" Property >"$work/property.idt"
msiinfo export "$msi32" File >"$work/file.idt"
msiinfo export "$msi32" Shortcut >"$work/shortcut.idt"
msiinfo export "$msi32" Upgrade >"$work/upgrade.idt"
msiinfo export "$msi32" Directory >"$work/directory.idt"
msiinfo suminfo "$msi32" >"$work/suminfo.txt"
check "version $version" grep -qP "^ProductVersion\t${version//./\\.}\r?\$" "$work/property.idt"
check "fixed upgrade code" grep -qP '^UpgradeCode\t\{FDCE449C-6EEA-4918-AC39-F20E83137C5E\}' "$work/property.idt"
check "per-machine install" grep -qP '^ALLUSERS\t1' "$work/property.idt"
check "a newer package replaces an older one" grep -q 'FDCE449C-6EEA-4918-AC39-F20E83137C5E' "$work/upgrade.idt"
check "pelmar.exe, pelmar-check.exe and pelmar.ini.example installed" \
  bash -c "grep -q 'pelmar.exe' '$work/file.idt' && grep -q 'pelmar-check.exe' '$work/file.idt' && grep -q 'pelmar.ini.example' '$work/file.idt' && ! grep -qP '\tpelmar\.ini\t' '$work/file.idt'"
check "into the 32-bit program files folder" grep -qP '^ProgramFilesFolder\t' "$work/directory.idt"
check "Start-menu shortcut" grep -q 'Pelmar' "$work/shortcut.idt"
check "32-bit package" grep -q 'Template: Intel;' "$work/suminfo.txt"

# --- the 64-bit package under Wine ---------------------------------------------------------
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
unset DISPLAY
wineboot -i >/dev/null 2>&1
wineserver -w
drive="$WINEPREFIX/drive_c"
exe="$drive/Program Files/Pelmar/pelmar.exe"
# Wine puts the per-machine Start menu into the user's folder: look in both.
shortcut() { find "$drive/ProgramData" "$drive/users" -path '*Start Menu/Programs/Pelmar*' 2>/dev/null; }
code=$(msiinfo export "$msi64" Property | grep -P '^ProductCode\t' | cut -f2 | tr -d '\r')
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code"

wine msiexec /i "$(winepath -w "$msi64")" /qn >"$work/install.log" 2>&1
check "silent install ends with 0" test $? -eq 0
check "program installed" test -f "$exe"
check "example settings installed, no live pelmar.ini" \
  bash -c "test -f '$drive/Program Files/Pelmar/pelmar.ini.example' && ! test -e '$drive/Program Files/Pelmar/pelmar.ini'"
check "Start-menu shortcut created" bash -c "$(declare -f shortcut); drive='$drive'; shortcut | grep -q 'Pelmar/Pelmar.lnk$'"
check "product registered" bash -c "test -n '$code' && wine reg query '$uninstall_key'"
wine "$exe" -version >"$work/version.txt" 2>/dev/null
check "installed program prints its version" grep -qx "Version: $version" "$work/version.txt"

wine msiexec /x "$(winepath -w "$msi64")" /qn >"$work/uninstall.log" 2>&1
check "silent uninstall ends with 0" test $? -eq 0
check "program folder removed" test ! -e "$drive/Program Files/Pelmar"
check "shortcut removed" bash -c "$(declare -f shortcut); drive='$drive'; test -z \"\$(shortcut)\""
check "registration removed" bash -c "test -n '$code' && ! wine reg query '$uninstall_key'"

echo "installer: $passed passed, $failed failed"
((failed == 0))
