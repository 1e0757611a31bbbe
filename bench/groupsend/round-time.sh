#!/usr/bin/env bash
# Benchmark (not a test): how long one group-send round takes for 1, 5 and 20 chat windows,
# measured under Wine with the real program, a real k3drawd and stand-in chat windows
# (chatfixture).  The first round goes out at the start click, each further one at the next
# draw, with more chats ticked.  The time is taken from the chat windows' logs, polled:
# from the first chat's paste to the last chat's final key, plus the 510 ms the program waits
# before its first paste (to bring the first chat to the front) and, with --slow, the first
# chat's late read, which comes before its paste is logged.  With --slow, every chat reads its
# paste 600 ms after Ctrl+V.
#
#   bench/groupsend/round-time.sh [--slow] [CHATS...]     (default: 1 5 20)
#
# Needs the native and win64 build trees.  The program looks for its service on
# 127.0.0.1:19200, so run it where that port is free, for example in a network namespace of
# its own:  unshare -n bash -c 'ip link set lo up; bench/groupsend/round-time.sh'
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$PWD

paste_delay=() before_first_paste=0.51
if [[ ${1:-} == --slow ]]; then
  paste_delay=(--paste-delay-ms 600) before_first_paste=1.11
  shift
fi
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1 5 20)
most=0
for n in "${counts[@]}"; do ((n > most)) && most=$n; done

program=$root/build/win64/bin/曜衡江苏快3计划全能版.exe
uidriver=$root/build/win64/bin/uidriver.exe
chatfixture=$root/build/win64/bin/chatfixture.exe
k3drawd=$root/build/native/service/k3drawd
k3plan=$root/build/native/tools/k3plan/k3plan
for file in "$program" "$uidriver" "$chatfixture" "$k3drawd" "$k3plan"; do
  [[ -e $file ]] || { echo "missing $file: bash scripts/build.sh native win64" >&2; exit 1; }
done

# shellcheck source=tests/wine/wine-env.sh
source "$root/tests/wine/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$root/tests/wine/e2e-lib.sh"
# shellcheck source=tests/wine/groupsend-lib.sh
source "$root/tests/wine/groupsend-lib.sh"
k3_wine_env "$root/build/win64/wineprefix"
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版' group_caption='群发分享'
readonly draw_every_s=40 phase_room_s=25
readonly planner='红马计划' periods=3 formulas=(和值大小)
readonly history_list='超级列表框_历史开奖' countdown_label='透明标签_开奖时间' chat_list='选择列表框1'
readonly closing_words='祝大家好运！'

out=$root/build/bench/groupsend-round-time
tmp=$out/tmp logs=$out/chat-logs db=$out/draws.db service_log=$out/k3drawd.log
service_pid='' program_pid='' xvfb_pid=''
windows=()
for ((i = 1; i <= most; i++)); do windows+=("$(printf 'chat%02d|TXGuiFoundation|计时群%02d' "$i" "$i")"); done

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

for ((i = 1; i <= most; i++)); do
  start_window "$(printf 'chat%02d' "$i")" TXGuiFoundation "$(printf '计时群%02d' "$i")" \
    $((700 + 20 * (i % 10))) $((20 + 15 * i)) "${paste_delay[@]}"
done
start_program_in "$out/work" "$out/program.log"
ui wait-window "$caption" --timeout-ms 90000 >/dev/null || fail "no main window"
until countdown_seconds "$(ui text "$caption" "$countdown_label" 2>/dev/null)" >/dev/null; do sleep 0.3; done
ui click "$caption" 超级按钮_群发 >/dev/null
ui wait-window "$group_caption" --timeout-ms 15000 >/dev/null || fail "no group-send window"
ui click "$caption" --caption 和值大小 >/dev/null
ui click "$group_caption" 超级按钮_图片群发 >/dev/null
ui set-text "$group_caption" 编辑框2 "$closing_words" >/dev/null
until (($(ui rows "$group_caption" "$chat_list" | wc -l) >= most)); do sleep 0.3; done

# measure_round N: waits for the round to reach the first N chats; prints its seconds.
measure_round() {
  local n=$1 files=() first='' now counts done_count i
  for ((i = 1; i <= n; i++)); do files+=("$(log_of "$(printf 'chat%02d' "$i")")"); done
  for (( ; ; )); do
    now=$(seconds)
    mapfile -t counts < <(wc -l "${files[@]}" | awk 'NR <= '"$n"' { print $1 }')
    done_count=0
    for ((i = 0; i < n; i++)); do
      key=$(printf 'chat%02d' $((i + 1)))
      ((counts[i] > ${mark[$key]})) && [[ -z $first ]] && first=$now
      ((counts[i] >= ${mark[$key]} + 5)) && done_count=$((done_count + 1))
    done
    ((done_count == n)) && break
    sleep 0.02
  done
  awk -v a="$first" -v b="$now" -v before="$before_first_paste" 'BEGIN { printf "%.2f", b - a + before }'
}

ticked=0 started=''
for n in "${counts[@]}"; do
  room_before_draw
  for ((i = ticked + 1; i <= n; i++)); do
    row=$(ui rows "$group_caption" "$chat_list" | awk -F'\t' -v t="$(printf '计时群%02d' "$i")" '$1 == t { print NR }')
    ui tick "$group_caption" "$chat_list" "$row" >/dev/null
  done
  ticked=$n
  mark_logs
  if [[ -z $started ]]; then
    ui select-row "$group_caption" "$chat_list" 1 >/dev/null
    ui click "$group_caption" 超级按钮_开始发送 >/dev/null
    started=1
  fi
  taken=$(measure_round "$n")
  printf '%2d chats: %6.2f s a round, %.2f s a chat\n' "$n" "$taken" "$(awk -v t="$taken" -v n="$n" 'BEGIN { print t / n }')"
done
