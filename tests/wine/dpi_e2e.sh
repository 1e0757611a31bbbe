#!/usr/bin/env bash
# End to end at the system's scale: the main, splash and group-send windows (designview, the
# program's own toolkit) and the updater program's window opened under Wine at 96 DPI and at
# 144 DPI (150 %, the prefix's LogPixels).  At 144 each window's client area is 1.5 times its size at 96, and every control
# that lies inside its parent at 96 lies inside it at 144.  A screenshot of each window at each
# scale stays in OUTPUT-DIR.
#
#   dpi_e2e.sh DESIGNVIEW.exe UIDRIVER.exe UPDATER.exe TEST-SERVER.exe WINEPREFIX OUTPUT-DIR
#
# The updater is kept at its window by TEST-SERVER.exe (updater_test_server) in its stall mode,
# which never finishes answering the length request.
#
# WINEPREFIX is this test's own: its LogPixels is changed.  Runs on a virtual display of its
# own, large enough for the main window at 150 %.
set -euo pipefail

if [[ $# -ne 6 ]]; then
  echo "usage: $0 DESIGNVIEW.exe UIDRIVER.exe UPDATER.exe TEST-SERVER.exe WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
designview=$(realpath -m "$1") uidriver=$(realpath -m "$2") updater=$(realpath -m "$3")
test_server=$(realpath -m "$4") prefix=$(realpath -m "$5") out=$(realpath -m "$6")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$here/e2e-lib.sh"
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; the loopback test server is reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly main_caption='曜衡江苏快3全能版' group_caption='群发分享'
readonly updater_caption="软件更新 $main_caption"
readonly open_timeout_ms=60000
view_pid='' xvfb_pid='' server_port_file=''

cleanup() {
  if [[ -n $server_port_file ]]; then rm -f "$server_port_file"; fi
  end_wine "$view_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  exit 1
}

# A display of our own: at 1280x800 the main window at 150 % would not fit, and the fit rule
# would rightly keep it at 100 %.
unset DISPLAY
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.05; done
[[ -s $displayfile ]] || fail "Xvfb did not start"
DISPLAY=":$(cat "$displayfile")"
export DISPLAY
rm -f "$displayfile"
rm -rf "$out"
mkdir -p "$out"
k3_prepare_prefix

# at_dpi DPI: the prefix's scale, read by a wineserver started afresh.
at_dpi() {
  wineserver -k 2>/dev/null || true
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "cannot set LogPixels to $1"
  wineserver -w 2>/dev/null || true
  wineserver -k 2>/dev/null || true
}

# show DESIGN CAPTION DPI: the design's window as designview opens it; its places in
# $out/DESIGN-DPI.places and a screenshot DESIGN-DPI.png.
show() {
  local design=$1 caption=$2 dpi=$3
  wine "$designview" "$design" >"$out/$design-$dpi.log" 2>&1 &
  view_pid=$!
  wine "$uidriver" wait-window "$caption" --timeout-ms "$open_timeout_ms" >/dev/null ||
    fail "designview $design did not open at $dpi DPI"
  sleep 1 # the first paint
  ui places "$caption" --design "$design" >"$out/$design-$dpi.places" ||
    fail "cannot read the places of $design at $dpi DPI"
  screenshot "$design-$dpi"
  wine "$uidriver" close "$caption" >/dev/null 2>&1 || true
  wait "$view_pid" 2>/dev/null || true
  view_pid=''
}

# show_updater DPI: the updater's window, started as the desktop program starts it and kept
# waiting for the length of the download; its places in $out/UpdaterWindow-DPI.places and a
# screenshot UpdaterWindow-DPI.png.
show_updater() {
  local dpi=$1 run="$out/updater-$1" url
  mkdir -p "$run"
  cp "$updater" "$run/更新器.exe"
  printf 'the old program' >"$run/曜衡江苏快3计划全能版.exe"
  server_port_file="$run/test-server.port"
  (exec wine "$test_server" stall "$(wine winepath -w "$updater" 2>/dev/null | tr -d '\r')" \
    "$(wine winepath -w "$server_port_file" 2>/dev/null | tr -d '\r')" >"$run/test-server.log" 2>&1) &
  for _ in $(seq 400); do [[ -s $server_port_file ]] && break; sleep 0.05; done
  [[ -s $server_port_file ]] || fail "the test server did not start at $dpi DPI"
  url="http://127.0.0.1:$(tr -d '\r\n' <"$server_port_file")/k3-1.5.exe"
  (cd "$run" && exec wine ./更新器.exe "$main_caption" 1.46 1.5 "$url" 曜衡江苏快3计划全能版.exe \
    >"$run/updater.log" 2>&1) &
  view_pid=$!
  wine "$uidriver" wait-window "$updater_caption" --timeout-ms "$open_timeout_ms" >/dev/null ||
    fail "the updater did not open at $dpi DPI"
  sleep 1 # the first paint
  ui places "$updater_caption" --design UpdaterWindow >"$out/UpdaterWindow-$dpi.places" ||
    fail "cannot read the places of the updater at $dpi DPI"
  screenshot "UpdaterWindow-$dpi"
  # A close while the length request waits ends the updater at once.
  wine "$uidriver" close "$updater_caption" >/dev/null 2>&1 || true
  wait "$view_pid" 2>/dev/null || true
  view_pid=''
  rm -f "$server_port_file" # ends the test server
  server_port_file=''
}

# check DESIGN: the window at 144 DPI against the same at 96.
check() {
  local design=$1
  awk -F'\t' -v design="$design" '
    FNR == 1 { file++ }
    file == 1 && $1 == "window" { w96 = $2; h96 = $3; next }
    file == 1 { inside96[$1] = ($3 == 1 && $4 >= 0 && $5 >= 0 && $6 <= $8 && $7 <= $9); next }
    $1 == "window" {
      w = $2; h = $3
      if (w < int(w96 * 1.5) - 1 || w > int(w96 * 1.5) + 1 || h < int(h96 * 1.5) - 1 || h > int(h96 * 1.5) + 1) {
        printf "%s: %dx%d at 144 DPI, %dx%d at 96\n", design, w, h, w96, h96; bad = 1
      }
      next
    }
    inside96[$1] && !($4 >= 0 && $5 >= 0 && $6 <= $8 && $7 <= $9) {
      printf "%s: control %s (%s) at %d,%d-%d,%d leaves its parent of %dx%d at 144 DPI\n",
        design, $1, $2, $4, $5, $6, $7, $8, $9; bad = 1
    }
    END { exit bad }
  ' "$out/$design-96.places" "$out/$design-144.places" >&2 || fail "$design is not laid out at 150 %"
  echo "  $design: $(head -n 1 "$out/$design-96.places" | cut -f 2,3 --output-delimiter=x) at 96 DPI," \
    "$(head -n 1 "$out/$design-144.places" | cut -f 2,3 --output-delimiter=x) at 144 DPI, every control inside"
}

for dpi in 96 144; do
  echo "at $dpi DPI"
  at_dpi "$dpi"
  show MainWindow "$main_caption" "$dpi"
  show SplashWindow "$main_caption" "$dpi"
  show GroupSendWindow "$group_caption" "$dpi"
  show_updater "$dpi"
done
at_dpi 96
for design in MainWindow SplashWindow GroupSendWindow UpdaterWindow; do check "$design"; done
echo "PASS"
