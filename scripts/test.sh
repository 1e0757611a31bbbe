#!/usr/bin/env bash
# Installs what is missing, builds all three trees, and runs every test: the native ones
# (unit tests and the client against the real draw service), the Windows ones under Wine
# with a virtual X display, then packs the release zip (twice, to check it is reproducible),
# and last runs the fuzz targets for a short while each.  Exits non-zero
# when anything fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

bash scripts/setup.sh
bash scripts/build.sh

jobs=$(nproc)
failed=()

echo "=== tests: build/native"
ctest --test-dir build/native --output-on-failure --timeout 600 -j "$jobs" || failed+=(native)

echo "=== tests: build/win64 (Wine)"
# One Wine prefix for the tree, prepared before the tests start so they do not race to create
# it; its processes are ended afterwards.
# shellcheck disable=SC2016 # the inner script gets its values as arguments
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  source "$1/tests/wine/wine-env.sh"
  k3_wine_env "$1/build/win64/wineprefix"
  status=0
  k3_prepare_prefix || status=$?
  if [[ $status -eq 0 ]]; then
    ctest --test-dir "$1/build/win64" --output-on-failure --timeout 600 -j "$2" || status=$?
  fi
  wineserver -k 2>/dev/null || true
  exit $status
' test-win64 "$root" "$jobs" || failed+=(win64)

echo "=== release: dist/ (the 32-bit program packed twice, the same bytes both times)"
# CI packs the tests' signing key into what it builds; a published release has the publisher's.
bash scripts/release.sh --verify --with-test-key || failed+=(release)

echo "=== fuzz: build/fuzz (clang with sanitizers)"
bash scripts/fuzz.sh 10 || failed+=(fuzz)

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "=== FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "=== all tests passed"
