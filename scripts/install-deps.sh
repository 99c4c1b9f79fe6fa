#!/usr/bin/env bash
# Installs what building and testing Pelmar needs on Debian 12 (as root). Skips apt-get when
# everything is there already.
set -euo pipefail

packages=(
  cmake ninja-build clang g++ libgtest-dev libclang-rt-14-dev   # native core, tests, fuzzer
  mingw-w64 g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 # the Windows program
  wine wine64                                                    # running it (64-bit only)
  xvfb xauth xdotool imagemagick                                 # window tests, screenshots
  python3 wixl msitools libinih-dev                              # harness, MSI, benchmark
  mount util-linux git                                           # namespaces, the version test
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
