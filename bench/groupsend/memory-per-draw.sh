#!/usr/bin/env bash
# Benchmark (not a test): what the program's memory does over many draws, as a user runs it
# under Wine: a real k3drawd publishing a draw every few seconds, four formulas chosen, and
# every draw group-sent as a picture to two stand-in chat windows (chatfixture).  The
# program's resident memory (Linux's view of the Wine process: VmRSS and its anonymous part)
# is sampled twice a second; for every draw the lowest sample between it and the next one is
# kept, as the pictures' peaks come and go.  At the end: the growth per draw of those low
# points after the warm-up, by least squares.
#
#   bench/groupsend/memory-per-draw.sh [DRAWS [SECONDS-PER-DRAW]]    (default: 75 draws, 10 s)
#
# Needs the native and win64 build trees.  The program looks for its service on
# 127.0.0.1:19200, so run it where that port is free, for example in a network namespace of
# its own:  unshare -n bash -c 'ip link set lo up; bench/groupsend/memory-per-draw.sh'
# Writes build/bench/groupsend-memory/lows.tsv (draw, issue, VmRSS kB, RssAnon kB).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD

draws=${1:-75}
draw_every_s=${2:-10}
readonly warm_up=15

program=$root/build/win64/bin/曜衡江苏快3计划全能版.exe
uidriver=$root/build/win64/bin/uidriver.exe
chatfixture=$root/build/win64/bin/chatfixture.exe
k3drawd=$root/build/native/service/k3drawd
for file in "$program" "$uidriver" "$chatfixture" "$k3drawd"; do
  [[ -e $file ]] || { echo "missing $file: bash scripts/build.sh native win64" >&2; exit 1; }
done

# shellcheck source=tests/wine/wine-env.sh
source "$root/tests/wine/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$root/tests/wine/e2e-lib.sh"
# shellcheck source=tests/wine/groupsend-lib.sh
source "$root/tests/wine/groupsend-lib.sh"
k3_wine_env "${K3_WINEPREFIX:-$root/build/win64/wineprefix}"
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版' group_caption='群发分享'
readonly history_list='超级列表框_历史开奖' countdown_label='透明标签_开奖时间' chat_list='选择列表框1'
readonly formulas=(和值大小 和值单双 独胆定1码 二不同号)

out=$root/build/bench/groupsend-memory
tmp=$out/tmp logs=$out/chat-logs db=$out/draws.db service_log=$out/k3drawd.log
service_pid='' program_pid='' xvfb_pid=''
declare -A title_of mark fixture_pid

cleanup() {
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT
fail() {
  report_failure "$*"
  exit 1
}

k3_use_display || fail "Xvfb did not start"
rm -rf "$out"
mkdir -p "$out" "$tmp" "$logs" "$out/work"
k3_prepare_prefix

TZ=Asia/Shanghai "$k3drawd" serve --listen 127.0.0.1:19200 --db "$db" --seed 5 --draw-every "$draw_every_s" \
  >"$service_log" 2>&1 &
service_pid=$!
for _ in $(seq 200); do listening 19200 && break; sleep 0.05; done

start_window groupA TXGuiFoundation 快3计划交流群 700 40
start_window groupB ChatWnd 快三微信群 760 300
start_program_in "$out/work" "$out/program.log"
ui wait-window "$caption" --timeout-ms 90000 >/dev/null || fail "no main window"
until countdown_seconds "$(ui text "$caption" "$countdown_label" 2>/dev/null)" >/dev/null; do sleep 0.3; done
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" >/dev/null; done
ui click "$caption" 超级按钮_群发 >/dev/null
ui wait-window "$group_caption" --timeout-ms 15000 >/dev/null || fail "no group-send window"
until (($(ui rows "$group_caption" "$chat_list" | wc -l) >= 2)); do sleep 0.3; done
[[ $(ui checked "$group_caption" 超级按钮_图片群发) == 1 ]] || ui click "$group_caption" 超级按钮_图片群发 >/dev/null
ui tick "$group_caption" "$chat_list" 1 >/dev/null
ui tick "$group_caption" "$chat_list" 2 >/dev/null
ui select-row "$group_caption" "$chat_list" 1 >/dev/null
ui click "$group_caption" 超级按钮_开始发送 >/dev/null

# The Wine process of the program: `wine` execs its loader in place.
memory() { awk '/^VmRSS:/ { rss = $2 } /^RssAnon:/ { anon = $2 } END { print rss, anon }' "/proc/$program_pid/status"; }
top_issue() { ui rows "$caption" "$history_list" 2>/dev/null | head -n 1 | cut -f1; }

printf 'draw\tissue\tVmRSS_kB\tRssAnon_kB\n' >"$out/lows.tsv"
issue=$(top_issue) low_rss='' low_anon=''
for ((draw = 0; draw <= draws; )); do
  read -r rss anon < <(memory)
  if [[ -z $low_rss ]] || ((rss < low_rss)); then low_rss=$rss; fi
  if [[ -z $low_anon ]] || ((anon < low_anon)); then low_anon=$anon; fi
  sleep 0.5
  now=$(top_issue) || continue
  [[ -n $now && $now != "$issue" ]] || continue
  printf '%d\t%s\t%d\t%d\n' "$draw" "$issue" "$low_rss" "$low_anon" | tee -a "$out/lows.tsv"
  issue=$now low_rss='' low_anon=''
  draw=$((draw + 1))
done

awk -F'\t' -v warm="$warm_up" 'NR > 1 && $1 >= warm {
    n++; x = $1; sx += x; sxx += x * x; sy += $3; sxy += x * $3; sa += $4; sxa += x * $4
  }
  END {
    d = n * sxx - sx * sx
    printf "after %d draws of warm-up, over %d draws: VmRSS %.1f kB a draw, RssAnon %.1f kB a draw\n",
      warm, n, (n * sxy - sx * sy) / d, (n * sxa - sx * sa) / d
  }' "$out/lows.tsv"
grep -c '^paste picture' "$(log_of groupA)" | xargs printf 'pictures pasted into the first chat: %s\n'
