#!/usr/bin/env bash
# Smoke test of the desktop program under Wine: it starts in an empty folder, shows a window
# of its own (with no data service listening here, the message that it cannot connect),
# removes a leftover updater beside it, and ends with exit code 0 when that window is closed.
# The main window with a real service is the end-to-end test's part.
#
#   smoke.sh PROGRAM.exe UIDRIVER.exe WINEPREFIX OUTPUT-DIR
#
# Uses $DISPLAY when set, otherwise its own Xvfb.  Leaves screenshots in OUTPUT-DIR.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 PROGRAM.exe UIDRIVER.exe WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
program=$1 uidriver=$2 prefix=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
k3_wine_env "$prefix"

readonly caption='曜衡江苏快3全能版'
readonly window_timeout_ms=30000 # a cold wineserver and prefix take several seconds
readonly exit_timeout_s=20

xvfb_pid=
cleanup() {
  # Only this prefix's processes; another build tree's Wine goes on undisturbed.
  wineserver -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${DISPLAY:-} && -d $out ]]; then
    import -window root "$out/failure.png" 2>/dev/null && echo "screenshot $out/failure.png" >&2
  fi
  echo "--- top-level windows:" >&2
  wine "$uidriver" list --include-hidden >&2 || true
  exit 1
}

k3_use_display || fail "Xvfb did not start"

k3_prepare_prefix
rm -rf "$out"
mkdir -p "$out"

millis() { date +%s%3N; }

# start_program RUN-DIR: a copy of the program in RUN-DIR/program, started in the empty
# RUN-DIR/work; sets program_pid.
start_program() {
  mkdir -p "$1/program" "$1/work"
  cp "$program" "$1/program/"
  (cd "$1/work" && exec wine "$1/program/$(basename "$program")" >"$1/output.log" 2>&1) &
  program_pid=$!
}

wait_for_window() {
  local started
  started=$(millis)
  wine "$uidriver" wait-window "$caption" --timeout-ms "$window_timeout_ms" >/dev/null ||
    fail "no window \"$caption\" within $window_timeout_ms ms"
  echo "  window shown after $(($(millis) - started)) ms"
}

# close_and_expect_exit_0 RUN-DIR: closes the window as the user would and waits for the
# program to end by itself.
close_and_expect_exit_0() {
  local started code
  wine "$uidriver" close "$caption" >/dev/null || fail "could not close \"$caption\""
  started=$(millis)
  while kill -0 "$program_pid" 2>/dev/null; do
    (($(millis) - started < exit_timeout_s * 1000)) || fail "program still running $exit_timeout_s s after close"
    sleep 0.1
  done
  code=0
  wait "$program_pid" || code=$?
  [[ $code -eq 0 ]] || { cat "$1/output.log" >&2; fail "exit code $code after close, expected 0"; }
  echo "  ended with exit code 0, $(($(millis) - started)) ms after close"
}

echo "start in an empty folder, then close"
run="$out/plain"
start_program "$run"
wait_for_window
import -window root "$out/first-window.png"
echo "  screenshot $out/first-window.png"
close_and_expect_exit_0 "$run"

echo "start with a leftover updater beside the program"
run="$out/leftover-updater"
mkdir -p "$run/program"
printf 'MZ' >"$run/program/更新器.exe"
printf 'keep' >"$run/program/更新器.txt"
start_program "$run"
wait_for_window
[[ ! -e "$run/program/更新器.exe" ]] || fail "更新器.exe is still there once the window shows"
[[ -e "$run/program/更新器.txt" ]] || fail "更新器.txt was removed too"
close_and_expect_exit_0 "$run"

echo "PASS"
