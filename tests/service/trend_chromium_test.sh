#!/usr/bin/env bash
# The trend page in a real browser: headless Chromium loads /trend from a real k3drawd that
# holds an imported history, keeps screenshots (full page and the program's web view size)
# in the build folder, and the page's DOM is checked: the four charts, 128 scoreboard rows
# for each plan length, and every row equal to `k3plan --scoreboard` on the service's export.
# Usage: trend_chromium_test.sh K3DRAWD K3PLAN OUTPUT_DIR.  Skipped (77) without Chromium.
set -u
k3drawd=$1 k3plan=$2 out=$3
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
  echo "SKIP: no chromium (apt-get install chromium)"
  exit 77
fi
mkdir -p "$out"
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# 950 draws: eleven full days and 48 draws of a twelfth, dice from a fixed seed.
awk 'BEGIN {
  srand(20261213); print "prefix,issue,draw_time,dice1,dice2,dice3"
  for (n = 0; n < 950; n++) {
    day = 1 + int(n / 82); issue = n % 82 + 1; minutes = 8 * 60 + 40 + (issue - 1) * 10
    printf "202612%02d,%03d,2026-12-%02d %02d:%02d:00,%d,%d,%d\n", day, issue, day, int(minutes / 60), minutes % 60,
      1 + int(rand() * 6), 1 + int(rand() * 6), 1 + int(rand() * 6)
  }
}' >"$work/history.csv"
db=$work/draws.db
"$k3drawd" import "$work/history.csv" --db "$db" >/dev/null || { echo "FAIL import"; exit 1; }

# A free port: another test may hold any fixed one.
base=
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 9000))
  TZ=Asia/Shanghai "$k3drawd" serve --no-simulate --listen "127.0.0.1:$port" --db "$db" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    if curl -fsS "http://127.0.0.1:$port/newphase" >/dev/null 2>&1; then base=http://127.0.0.1:$port; break; fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$base" ] && break
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=
done
[ -n "$base" ] || { echo "FAIL k3drawd did not start"; cat "$work/server.log"; exit 1; }

"$k3drawd" export --db "$db" >"$work/export.csv"

browse() {  # URL, then Chromium's options
  local url=$1; shift
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-dev-shm-usage \
    --hide-scrollbars --user-data-dir="$work/profile" "$@" "$url" 2>>"$work/chromium.log"
}

# The scoreboard rows as "planner|formula|closed|hits|rate|chance|interval|mark".
# The pooled lines, every planner together, come first on the page and last in the text.
dom_rows() {
  { grep -o '<tr class="row[^>]*>.*</tr>' "$1"; grep -o '<tr class="pooled[^>]*>.*</tr>' "$1"; } |
    sed -e 's/<\/td><td>/|/g' -e 's/<[^>]*>//g'
}
text_rows() { awk '$1 ~ /计划$|^合计$/ { print $1 "|" $2 "|" $3 "|" $4 "|" $5 "|" $6 "|" $7 "|" $8 }' "$1"; }

for periods in 1 2 3; do
  dom=$work/dom-$periods.html
  browse "$base/trend?periods=$periods" --dump-dom >"$dom"
  "$k3plan" --scoreboard --periods "$periods" --draws "$work/export.csv" >"$work/text-$periods.txt" ||
    fail "k3plan --scoreboard --periods $periods"
  svgs=$(grep -o '<svg ' "$dom" | wc -l)
  [ "$svgs" -eq 4 ] && ok "periods $periods: four charts" || fail "periods $periods: $svgs charts"
  rows=$(dom_rows "$dom" | wc -l)
  [ "$rows" -eq 144 ] && ok "periods $periods: 128 scoreboard rows and 16 pooled" || fail "periods $periods: $rows rows"
  grep -q "data-periods=\"$periods\"" "$dom" || fail "periods $periods: the table is for another length"
  if diff <(dom_rows "$dom") <(text_rows "$work/text-$periods.txt") >"$work/diff"; then
    ok "periods $periods: every row equals k3plan --scoreboard"
  else
    fail "periods $periods: rows differ from k3plan --scoreboard"; head -10 "$work/diff"
  fi
  order=$(grep -o '<p class="range" id="dice-order">[^<]*' "$dom" | sed 's/.*>//')
  [ -n "$order" ] && [ "$order" = "$(sed -n 2p "$work/text-$periods.txt")" ] &&
    ok "periods $periods: the page names the order of the dice as k3plan does" ||
    fail "periods $periods: order line '$order' against '$(sed -n 2p "$work/text-$periods.txt")'"
  grep -q '<b id="score-draws">950</b>' "$dom" && grep -q "共 950 期开奖" "$work/text-$periods.txt" ||
    fail "periods $periods: not counted over the 950 stored draws"
done
grep -q 'X-UA-Compatible' "$work/dom-3.html" || fail "no X-UA-Compatible"
if grep -q '<script' "$work/dom-3.html"; then fail "the page has a script"; fi
size=$(curl -fsS "$base/trend" | wc -c)
[ "$size" -lt $((150 * 1024)) ] && ok "page of $size bytes" || fail "page of $size bytes"

rm -f "$out"/trend-*.png
browse "$base/trend" --window-size=1100,2400 --screenshot="$out/trend-full.png" >/dev/null
browse "$base/trend" --window-size=245,210 --screenshot="$out/trend-webview.png" >/dev/null
for shot in trend-full trend-webview; do
  [ -s "$out/$shot.png" ] && ok "screenshot $out/$shot.png" || fail "no screenshot $shot"
done

if [ "$failures" -ne 0 ]; then
  echo "--- chromium log"; tail -20 "$work/chromium.log"
  echo "$failures failure(s)"; exit 1
fi
echo "all trend page checks passed"
