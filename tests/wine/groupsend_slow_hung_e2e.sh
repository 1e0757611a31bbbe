#!/usr/bin/env bash
# Group send under Wine to a slow, a closed and a hung messenger: the real program against a
# real k3drawd that simulates a draw every 20 s, delivering to stand-in chat windows
# (chatfixture).  The user's clipboard holds a private text throughout.
#   1. A slow chat (it reads its paste 600 ms after Ctrl+V) and a normal one are ticked: both
#      receive the plans, neither ever receives the private text, the clipboard holds it again
#      afterwards, and the delivery record 群发记录.txt names both as 已发送.
#   2. The normal chat is closed: the next draw records it as 未发送：窗口已关闭 and still
#      serves the slow one.
#   3. A chat that stops answering is ticked: the next draw records it as 未发送：窗口无响应,
#      the main window answers meanwhile (its countdown can be read) and the slow chat is
#      served.  The group-send window names the missed chats under its list.
# The record is checked line by line.
#
#   groupsend_slow_hung_e2e.sh PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native (Linux) programs of the native build tree; without them the
# test is skipped with exit code 77.  The service listens on 127.0.0.1:19200.  Uses $DISPLAY
# when set, otherwise its own Xvfb.  Leaves screenshots, the chat windows' logs, the record
# and the service's log in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 7 ]]; then
  echo "usage: $0 PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
program=$(realpath -m "$1") uidriver=$(realpath -m "$2") chatfixture=$(realpath -m "$3")
k3drawd=$(realpath -m "$4") k3plan=$(realpath -m "$5") prefix=$(realpath -m "$6") out=$(realpath -m "$7")
for native in "$k3drawd" "$k3plan"; do
  if [[ ! -x $native ]]; then
    echo "SKIP: no native $(basename "$native") at $native: build the native tree first (scripts/build.sh native)" >&2
    exit $skipped
  fi
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$here/e2e-lib.sh"
# shellcheck source=tests/wine/groupsend-lib.sh
source "$here/groupsend-lib.sh"
k3_wine_env "$prefix"
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版' group_caption='群发分享'
readonly fallback_port=19200 primary_port=19300
readonly draw_every_s=30
readonly planner='红马计划' periods=3
readonly formulas=(和值大小)
readonly history_list='超级列表框_历史开奖' countdown_label='透明标签_开奖时间'
readonly chat_list='选择列表框1' closing_box='编辑框2' start_button='超级按钮_开始发送' outcome_label='标签_群发结果'
readonly closing_words='祝大家好运！'
readonly user_clipboard='我的私人剪贴板 6222 0000 1111'
readonly paste_delay_ms=600
readonly start_timeout_s=90 settle_timeout_s=15
readonly delivery_timeout_s=$((draw_every_s + 20))
readonly phase_room_s=10
readonly exit_timeout_s=20

# key|class|title; the hung chat opens in the third phase.
readonly windows=(
  'slow|TXGuiFoundation|慢速消息群'
  'normal|ChatWnd|普通消息群'
  'hung|TXGuiFoundation|卡死消息群'
)

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
logs="$out/chat-logs"
work="$out/work"
record="$work/群发记录.txt"
service_pid='' program_pid='' xvfb_pid='' reader_pid=''

cleanup() {
  if [[ -n $reader_pid ]]; then
    touch "$tmp/stop-reading"
    kill "$reader_pid" 2>/dev/null || true
  fi
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_chat_logs
  if [[ -e $record ]]; then
    echo "--- the record:" >&2
    iconv -f GBK -t UTF-8 "$record" | sed 's/^/    | /' >&2 || true
  fi
  show_log_tail 'k3drawd log' 10 "$service_log"
  exit 1
}

k3_use_display || fail "Xvfb did not start"
rm -rf "$out"
mkdir -p "$out" "$tmp" "$logs" "$work"
k3_prepare_prefix

# row_of KEY: the list row (from 1) of that chat window; empty when not listed.
row_of() {
  ui rows "$group_caption" "$chat_list" >"$tmp/chat-rows" || fail "cannot read $chat_list"
  awk -F'\t' -v title="${title_of[$1]}" '$1 == title { print NR; exit }' "$tmp/chat-rows"
}

# wait_listed KEY: the group-send list shows that chat window.
wait_listed() {
  local deadline
  deadline=$(deadline_in 10)
  until [[ -n $(row_of "$1") ]]; do
    before_deadline "$deadline" || fail "${title_of[$1]} is not listed in $chat_list"
    sleep 0.3
  done
}

# record_lines: the record as UTF-8, CR LF checked and dropped.
record_lines() {
  [[ -e $record ]] || fail "no delivery record $record"
  iconv -f GBK -t UTF-8 "$record" >"$tmp/record.utf8" || fail "the record is not GBK text"
  [[ $(grep -c $'\r$' "$tmp/record.utf8") == $(wc -l <"$tmp/record.utf8") ]] || fail "a record line does not end in CR LF"
  tr -d '\r' <"$tmp/record.utf8"
}

# expect_record_since LINE EXPECTED...: the record's lines after the first LINE lines are the
# EXPECTED ones ("issue<TAB>title<TAB>outcome"), each with a time of today.  Within a round the
# chats come in the list's order, which follows the order the system enumerated the windows,
# so the lines are compared as sets.
expect_record_since() {
  local skip=$1 today
  shift
  today=$(TZ=Asia/Shanghai date +%Y-%m-%d)
  record_lines | tail -n +$((skip + 1)) >"$tmp/record.shown"
  if ! grep -qvE "^$today [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"$'\t' "$tmp/record.shown" &&
    [[ -s $tmp/record.shown ]]; then
    cut -f 2- "$tmp/record.shown" | LC_ALL=C sort >"$tmp/record.fields"
  else
    cat "$tmp/record.shown" >&2
    fail "a record line does not start with a time of today ($today)"
  fi
  printf '%s\n' "$@" | LC_ALL=C sort >"$tmp/record.expected"
  if ! cmp -s "$tmp/record.expected" "$tmp/record.fields"; then
    diff -u "$tmp/record.expected" "$tmp/record.fields" >&2 || true
    fail "the delivery record (+) differs from the deliveries (-)"
  fi
  echo "  the record names them line by line:"
  sed 's/^/    | /' "$tmp/record.shown"
}

# expect_no_private_text: no chat window ever got the user's clipboard.
expect_no_private_text() {
  if grep -F -- "$user_clipboard" "$logs"/*.log >&2; then
    fail "a chat window received the user's private clipboard text"
  fi
}

# expect_outcome TEXT: the line under the chat list.
expect_outcome() {
  local shown
  shown=$(ui text "$group_caption" "$outcome_label") || fail "cannot read $outcome_label"
  [[ $shown == "$1" ]] || fail "$outcome_label shows \"$shown\", expected \"$1\""
  echo "  under the list: $shown"
}

# --- start ---------------------------------------------------------------------------------------

expect_ports_free $fallback_port $primary_port
echo "start k3drawd on 127.0.0.1:$fallback_port, a simulated draw every $draw_every_s s"
start_draw_service $fallback_port 2207

echo "open a slow chat window (it reads its paste $paste_delay_ms ms after Ctrl+V) and a normal one"
start_window slow TXGuiFoundation 慢速消息群 800 20 --paste-delay-ms "$paste_delay_ms"
start_window normal ChatWnd 普通消息群 810 300
for key in slow normal; do
  ui wait-window "${title_of[$key]}" --timeout-ms 30000 >/dev/null || fail "the window ${title_of[$key]} did not open"
done

echo "start the program"
started=$(seconds)
start_program_in "$work" "$out/program.log"
wait_until_loaded "$started"

ui click "$caption" 超级按钮_群发 || fail "cannot click 超级按钮_群发"
ui wait-window "$group_caption" --timeout-ms $((settle_timeout_s * 1000)) >/dev/null || fail "no window $group_caption"
wait_listed slow
wait_listed normal
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
ui click "$group_caption" 超级按钮_图片群发 || fail "cannot click 超级按钮_图片群发"
deadline=$(deadline_in 5)
until [[ $(ui checked "$group_caption" 超级按钮_图片群发) == 0 ]]; do
  before_deadline "$deadline" || fail "图片群发 stays checked after a click"
  sleep 0.2
done
ui set-text "$group_caption" "$closing_box" "$closing_words" || fail "cannot write the closing words"
ui tick "$group_caption" "$chat_list" "$(row_of slow)" || fail "cannot tick ${title_of[slow]}"
ui tick "$group_caption" "$chat_list" "$(row_of normal)" || fail "cannot tick ${title_of[normal]}"
ui select-row "$group_caption" "$chat_list" "$(row_of slow)" || fail "cannot select ${title_of[slow]}"
ui clipboard --set "$user_clipboard" || fail "cannot set the clipboard"

# --- 1: a slow and a normal chat ---------------------------------------------------------------

echo "1. start sending to the slow and the normal chat, the private text on the clipboard"
room_before_draw
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
wait_for_lines 20 slow normal
expect_text_deliveries at-once slow normal
issue1=$delivered_issue prefix=$(draw_field "$issue1" 1)
expect_no_private_text
expect_user_clipboard
echo "  the clipboard holds the private text again"
expect_record_since 0 "$prefix-$issue1"$'\t'慢速消息群$'\t'已发送$'\t'QQ "$prefix-$issue1"$'\t'普通消息群$'\t'已发送$'\t'微信
expect_outcome "第$prefix-$issue1期：2个已发送"
screenshot slow-and-normal

# --- 2: the normal chat closed ------------------------------------------------------------------

echo "2. close ${title_of[normal]}; the next draw"
room_before_draw
ui close "${title_of[normal]}" >/dev/null || fail "cannot close ${title_of[normal]}"
wait "${fixture_pid[normal]}" || fail "${title_of[normal]} did not end cleanly"
deadline=$(deadline_in 5)
until [[ -z $(row_of normal) ]]; do
  before_deadline "$deadline" || fail "the closed ${title_of[normal]} stays in $chat_list"
  sleep 0.3
done
recorded=$(record_lines | wc -l)
mark_logs
wait_for_lines "$delivery_timeout_s" slow
expect_text_deliveries closed slow
issue2=$delivered_issue
expect_no_private_text
expect_user_clipboard
# The record is written once the round is over.
deadline=$(deadline_in 10)
until (($(record_lines | wc -l) >= recorded + 2)); do
  before_deadline "$deadline" || fail "the round of draw $issue2 was not recorded"
  sleep 0.3
done
expect_record_since "$recorded" "$prefix-$issue2"$'\t'慢速消息群$'\t'已发送$'\t'QQ "$prefix-$issue2"$'\t'普通消息群$'\t'未发送：窗口已关闭$'\t'微信
expect_outcome "第$prefix-$issue2期：1个已发送，1个未发送：普通消息群（窗口已关闭）"

# --- 3: a hung chat ------------------------------------------------------------------------------

echo "3. a chat window that stops answering; the next draw"
start_window hung TXGuiFoundation 卡死消息群 820 300 --hang-after-ms 3000
ui wait-window "${title_of[hung]}" --timeout-ms 30000 >/dev/null || fail "the window ${title_of[hung]} did not open"
wait_listed hung
ui tick "$group_caption" "$chat_list" "$(row_of hung)" || fail "cannot tick ${title_of[hung]}"
deadline=$(deadline_in 15)
until grep -qx hang "$(log_of hung)"; do
  before_deadline "$deadline" || fail "${title_of[hung]} did not stop answering"
  sleep 0.3
done
echo "  ${title_of[hung]} has stopped answering"
room_before_draw
recorded=$(record_lines | wc -l)
mark_logs
# All through the round the main window must answer: its countdown is read again and again,
# each read bounded, from before the draw until the round is recorded.
: >"$tmp/reads"
(
  while [[ ! -e $tmp/stop-reading ]]; do
    asked=$(seconds)
    if text=$(timeout 20 wine "$uidriver" text "$caption" "$countdown_label" 2>/dev/null); then
      echo "$(elapsed_since "$asked") $text" >>"$tmp/reads"
    else
      echo "failed after $(elapsed_since "$asked") s" >>"$tmp/reads"
    fi
  done
) &
reader_pid=$!
wait_for_lines "$delivery_timeout_s" slow
expect_text_deliveries hung slow
issue3=$delivered_issue
deadline=$(deadline_in 10)
until (($(record_lines | wc -l) >= recorded + 3)); do
  before_deadline "$deadline" || fail "the round of draw $issue3 was not recorded"
  sleep 0.3
done
touch "$tmp/stop-reading"
wait "$reader_pid"
reader_pid=
# A frozen window fails every read, or makes each take the driver's 2 s time-out.  A single
# quick miss between good reads (seen once under Wine, a second before a draw) is the driver's,
# not the window's.
frozen=$(awk '/^failed/ { run++; if (run >= 2 || $3 >= 1.5) { print; exit } next } { run = 0 }' "$tmp/reads")
[[ -z $frozen ]] || fail "the main window did not answer during the round: $frozen"
echo "  the countdown was read $(wc -l <"$tmp/reads") times meanwhile, the slowest read took $(sort -n "$tmp/reads" | tail -n 1 | cut -d' ' -f1) s"
expect_record_since "$recorded" "$prefix-$issue3"$'\t'慢速消息群$'\t'已发送$'\t'QQ \
  "$prefix-$issue3"$'\t'卡死消息群$'\t'未发送：窗口无响应$'\t'QQ "$prefix-$issue3"$'\t'普通消息群$'\t'未发送：窗口已关闭$'\t'微信
expect_outcome "第$prefix-$issue3期：1个已发送，2个未发送：卡死消息群（窗口无响应）；普通消息群（窗口已关闭）"
[[ $(cat "$(log_of hung)") == hang ]] || fail "the hung chat window got keys or a paste"
expect_no_private_text
expect_user_clipboard
screenshot hung

# The hung stand-in never ends by itself; the clean-up ends this prefix's processes.
ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
echo "PASS"
