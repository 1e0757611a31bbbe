#!/usr/bin/env bash
# Configures and builds the three build trees with Ninja:
#   build/native  Linux: libraries, tools, unit and integration tests, benchmarks
#   build/win64   MinGW-w64 x86_64: the Windows programs and tests, run under Wine
#   build/win32   MinGW-w64 i686: the release build, compiled and linked only
# Usage: build.sh [native] [win64] [win32]   (all three when none is named)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

trees=("$@")
[[ ${#trees[@]} -gt 0 ]] || trees=(native win64 win32)

for tree in "${trees[@]}"; do
  case $tree in
    native) toolchain=() ;;
    win64) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake) ;;
    win32) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake) ;;
    *)
      echo "build: unknown build tree '$tree' (native, win64, win32)" >&2
      exit 2
      ;;
  esac
  echo "=== build/$tree"
  cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" >/dev/null
  cmake --build "build/$tree"
done
