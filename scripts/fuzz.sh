#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) in
# build/fuzz and runs each one briefly.  Usage: fuzz.sh [SECONDS-PER-TARGET]  (default 20)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-20}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DK3_BUILD_FUZZERS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The fuzz programs, by their outputs in build/fuzz/fuzz/ (other ninja targets end in _fuzz too).
mapfile -t targets < <(ninja -C build/fuzz -t targets all | sed -n 's|^fuzz/\([a-z_]*_fuzz\): .*|\1|p' | sort -u)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no fuzz targets" >&2
  exit 1
fi
ninja -C build/fuzz "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "=== fuzz: $target for ${seconds}s"
  # A crashing input is kept under build/fuzz, not in the source tree.
  if ! build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$artifacts/" \
      "$corpus" >"build/fuzz/$target.log" 2>&1; then
    echo "fuzz: $target failed (inputs in $artifacts); the end of its log:" >&2
    tail -40 "build/fuzz/$target.log" >&2
    status=1
  fi
done
exit $status
