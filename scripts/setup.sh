#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12.  Quick when everything is there.
# Never wine32: this kernel cannot run 32-bit code, and with wine32 installed `wine` picks it.
set -euo pipefail

packages=(
  build-essential g++ clang cmake ninja-build
  libsqlite3-dev libpq-dev libssl-dev googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686
  # `wine` is the launcher that CTest uses as the emulator; wine64 is the 64-bit loader.
  wine wine64 xvfb xauth imagemagick fonts-wqy-microhei curl
  # Real mouse input for the window picker's drag in the group-send end-to-end test.
  xdotool
  # The trend page is checked in a real browser.
  chromium
  # Compressed replies: zlib natively and, linked statically, in the Windows programs.
  zlib1g-dev libz-mingw-w64-dev
  # The https end-to-end test: nginx in front of two k3drawd, with certificates it makes.
  nginx openssl
  # The draw service's shared store: the tests start a throwaway PostgreSQL server.
  postgresql
  # The release zip is written by a short Python script (fixed dates and order).
  python3
)

installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]; }

if installed wine32 || installed wine32:i386; then
  echo "setup: wine32 is installed; the tests need 64-bit Wine only (apt-get remove wine32)" >&2
  exit 1
fi

missing=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
# Without recommends: wine64 recommends wine32.
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
