#!/usr/bin/env bash
# The desktop program's data-service client with WinHTTP and the Windows clock, under Wine,
# against a real k3drawd on the loopback interface: it reads exactly the draws that the
# service stores, their times as Beijing time in any zone, and the service's clock from the
# replies' Date header; the service's own errors reach it, and with no service it fails with
# the program's exact message.
#
#   httpcheck.sh HTTPCHECK.exe K3DRAWD WINEPREFIX OUTPUT-DIR
#
# K3DRAWD is the native (Linux) service program, which the Windows build tree does not
# build; without it the test is skipped with exit code 77.  Leaves the outputs in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 4 ]]; then
  echo "usage: $0 HTTPCHECK.exe K3DRAWD WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
# Absolute paths: Wine refuses a relative WINEPREFIX.
httpcheck=$(realpath -m "$1") k3drawd=$(realpath -m "$2") prefix=$(realpath -m "$3") out=$(realpath -m "$4")
if [[ ! -x $k3drawd ]]; then
  echo "SKIP: no native k3drawd at $k3drawd: build the native tree first (scripts/build.sh native)," \
    "or point K3_NATIVE_BIN_DIR at the folder that holds it" >&2
  exit $skipped
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; a loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly run_timeout_s=60 # a cold prefix takes several seconds; ten init attempts take less
db="$out/draws.db"
service_log="$out/service.log"
service_pid=

cleanup() {
  if [[ -n $service_pid ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- k3drawd log:" >&2
  cat "$service_log" >&2 2>/dev/null || true
  exit 1
}

# expect_output NAME EXPECTED-EXIT-CODE [ARGS...]: runs httpcheck with ARGS and compares its
# output with $out/NAME.expected.
expect_output() {
  local name=$1 expected_code=$2 code=0
  shift 2
  timeout "$run_timeout_s" wine "$httpcheck" "$@" >"$out/$name.out" 2>"$out/$name.err" || code=$?
  if ! diff -u "$out/$name.expected" "$out/$name.out" >"$out/$name.diff"; then
    cat "$out/$name.diff" >&2
    cat "$out/$name.err" >&2
    fail "$name: httpcheck printed something else (exit code $code)"
  fi
  [[ $code -eq $expected_code ]] || fail "$name: exit code $code, expected $expected_code"
  echo "  $name: as expected"
}

rm -rf "$out"
mkdir -p "$out"
k3_prepare_prefix

# 60 known draws of the timetable (08:40 and every 10 minutes), the last being 20261211-041.
{
  echo "prefix,issue,draw_time,dice1,dice2,dice3"
  i=0
  for day in 20261210:64:82 20261211:1:41; do
    IFS=: read -r date first last <<<"$day"
    for ((issue = first; issue <= last; issue++, i++)); do
      minute=$((8 * 60 + 40 + (issue - 1) * 10))
      printf '%s,%03d,%s-%s-%s %02d:%02d:00,%d,%d,%d\n' "$date" "$issue" "${date:0:4}" "${date:4:2}" "${date:6:2}" \
        $((minute / 60)) $((minute % 60)) $((i % 6 + 1)) $(((i * 5 + 2) % 6 + 1)) $(((i / 6 + i * 3 + 4) % 6 + 1))
    done
  done
} >"$out/draws.csv"
TZ=Asia/Shanghai "$k3drawd" import "$out/draws.csv" --db "$db" >/dev/null 2>"$service_log" ||
  fail "k3drawd import failed"
TZ=Asia/Shanghai "$k3drawd" export --db "$db" >"$out/export.csv" 2>>"$service_log" || fail "k3drawd export failed"
cmp -s "$out/draws.csv" "$out/export.csv" || fail "the service does not store the imported draws as they are"

echo "start k3drawd"
TZ=Asia/Shanghai "$k3drawd" serve --listen 127.0.0.1:0 --db "$db" --no-simulate --threads 2 2>>"$service_log" &
service_pid=$!
port=
for _ in $(seq 200); do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$service_log" | head -1)
  [[ -n $port ]] && break
  kill -0 "$service_pid" 2>/dev/null || fail "k3drawd ended before it listened"
  sleep 0.05
done
[[ -n $port ]] || fail "k3drawd did not listen within 10 s"
# The port answers once it is listed; one look makes sure.
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "nothing answers on port $port"
base="http://127.0.0.1:$port/"
echo "  listening on $base"

echo "the client reads what the service stores"
{
  echo "init: ok"
  echo "drawUrl: $base"
  echo "newIssueUrl: ${base}newphase"
  echo "advertUrl: ${base}trend"
  echo "latestVersion: 1.46"
  echo "updateUrl: "
  echo "seo: 江苏快3开奖数据服务：每日82期，08:40至22:10每10分钟开奖一次"
  echo "recentDraws: 50"
  tail -n 50 "$out/export.csv" | tac |
    awk -F, '{ print "draw: " $1 "," $2 "," $3 "," $4 "," $5 "," $6 " " ($4 + $5 + $6) }'
  echo "newestDrawItems: 8"
  tail -n 1 "$out/export.csv" | awk -F, '{ print "item: " $1; print "item: " $2; print "item: " $3
    print "item: " $4 "," $5 "," $6; print "item: " ($4 + $5 + $6) }'
  printf 'item: %s\n' 20261211 042 "2026-12-11 15:30:00"
  echo "newestIssue: 20261211041"
  echo "pollNewDraw: accepted"
  tail -n 1 "$out/export.csv" | awk -F, '{ print "latest: " $1 "," $2 "," $3 "," $4 "," $5 "," $6 " " ($4 + $5 + $6) }'
  echo "next: 20261211,042,2026-12-11 15:30:00"
  echo "nextDrawTime: $(TZ=Asia/Shanghai date -d '2026-12-11 15:30:00' +%s)"
  # The service on this machine states this machine's time in its replies' Date header.
  echo "serviceTime: this clock's"
} >"$out/draws.expected"
expect_output draws 0 "${base}appinit.php"

# The lottery runs on Beijing time: the next draw is due at the same moment on a PC set to
# any other zone (Wine takes the zone from TZ when the process starts).
for zone in UTC Asia/Tokyo America/New_York; do
  echo "the same draw times on a PC in $zone"
  cp "$out/draws.expected" "$out/draws-${zone//\//-}.expected"
  TZ=$zone expect_output "draws-${zone//\//-}" 0 "${base}appinit.php"
done

echo "the service's own error reaches the client"
printf '%s\n' "init: failed" "lastError: 初始化连接服务器失败！：应用编号错误 错误代码：3" >"$out/wrong-appid.expected"
expect_output wrong-appid 1 "${base}appinit.php" --appid 4242

echo "no service listening"
kill "$service_pid"
wait "$service_pid" || fail "k3drawd did not end cleanly"
service_pid=
printf '%s\n' "init: failed" "lastError: 初始化连接服务器失败！：服务器访问失败! 错误代码：9999" >"$out/no-service.expected"
expect_output no-service 1 "${base}appinit.php"

echo "PASS"
