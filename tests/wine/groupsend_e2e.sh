#!/usr/bin/env bash
# Group send end to end under Wine: the real program against a real k3drawd that simulates a
# draw every 20 s, delivering to stand-in chat windows (chatfixture) that log every paste, send
# and key they get.  Six windows are open: two QQ groups and a WeChat chat (the chat windows),
# the QQ main panel, a QQ "验证消息" window and a window of another class.  It checks that the
# group-send window lists exactly the three chat windows; that the start checks stop a start
# without plans or without a selected item; that the ticked windows (and only they) receive
# the exact message (the chosen plans as k3plan prints them, the issue line, the closing
# words), at once and after the next draw, as text and as one 777-pixel-wide picture per send;
# that stopping and starting again within a draw already sent delivers at once (as a picture)
# and records it; that the user's clipboard text is back after every delivery; that a target closed before a
# send gets nothing and no key lands elsewhere; that closing the window while sending and
# answering Yes keeps the sending going; and that stopping stops it.
#
#   groupsend_e2e.sh PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native (Linux) programs of the native build tree; without them the
# test is skipped with exit code 77.  The service listens on 127.0.0.1:19200, the program's
# fallback address.  Uses $DISPLAY when set, otherwise its own Xvfb.  Leaves screenshots, the
# chat windows' logs and the service's log in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 7 ]]; then
  echo "usage: $0 PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
# Absolute paths: Wine refuses a relative WINEPREFIX, and the program runs in another folder.
program=$(realpath -m "$1") uidriver=$(realpath -m "$2") chatfixture=$(realpath -m "$3")
k3drawd=$(realpath -m "$4") k3plan=$(realpath -m "$5") prefix=$(realpath -m "$6") out=$(realpath -m "$7")
for native in "$k3drawd" "$k3plan"; do
  if [[ ! -x $native ]]; then
    echo "SKIP: no native $(basename "$native") at $native: build the native tree first (scripts/build.sh native)," \
      "or point K3_NATIVE_BIN_DIR at the folder of its k3drawd" >&2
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
# WinHTTP under Wine takes its proxy from these; the loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版' group_caption='群发分享'
readonly fallback_port=19200 primary_port=19300
readonly draw_every_s=20
readonly planner='红马计划' periods=3
readonly formulas=(和值大小 二同号复选)
readonly history_list='超级列表框_历史开奖' plan_box='编辑框_计划' countdown_label='透明标签_开奖时间'
readonly chat_list='选择列表框1' closing_box='编辑框2' start_button='超级按钮_开始发送'
readonly default_closing='这里添加你的结束语……'
readonly closing_words=$'祝大家好运！\r\n理性购彩 \\ 量力而行'
readonly user_clipboard='the user'"'"'s own clipboard 剪贴板'
readonly picture_width=777 line_height=19
readonly start_timeout_s=90 # a cold wineserver, ten refused attempts at the start-up address, the load
readonly settle_timeout_s=15
# A draw is published every 20 s and polled at most every 6 s once due; then the delivery.
readonly delivery_timeout_s=$((draw_every_s + 20))
# A phase's clicks need this long before the next draw; otherwise they wait for that draw.
readonly phase_room_s=10
readonly exit_timeout_s=20

# The six windows: key, class, title.  Only the first three are chat windows.
readonly windows=(
  'groupA|TXGuiFoundation|快3计划交流一群'
  'groupB|TXGuiFoundation|江苏快三技术群'
  'wechat|ChatWnd|快三微信群'
  'panel|TXGuiFoundation|QQ'
  'verify|TXGuiFoundation|验证消息'
  'other|Notepad|快3计划交流二群'
)
readonly chat_keys=(groupA groupB wechat)

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
logs="$out/chat-logs"
service_pid='' program_pid='' xvfb_pid=''

cleanup() {
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_chat_logs
  show_log_tail 'k3drawd log' 10 "$service_log"
  exit 1
}

k3_use_display || fail "Xvfb did not start"

rm -rf "$out"
mkdir -p "$out" "$tmp" "$logs"
k3_prepare_prefix

# --- what the program shows and sends --------------------------------------------------------

# expect_plan_box: the plan box shows the chosen formulas' plans as k3plan prints them.
expect_plan_box() {
  local deadline args=() formula
  for formula in "${formulas[@]}"; do args+=(--formula "$formula"); done
  deadline=$(deadline_in "$settle_timeout_s")
  for (( ; ; )); do
    shown_draws
    ui text "$caption" "$plan_box" >"$tmp/plan.shown" || fail "cannot read the plan box"
    truncate -s -1 "$tmp/plan.shown" # the driver ends its output with a line feed of its own
    if draws_ending_at "$top_issue" "$shown_rows"; then
      "$k3plan" --planner "$planner" --periods "$periods" "${args[@]}" --draws "$tmp/draws.txt" >"$tmp/plan.expected" ||
        fail "k3plan failed"
      cmp -s "$tmp/plan.expected" "$tmp/plan.shown" && return 0
    fi
    before_deadline "$deadline" || fail "the plan box does not show the plans of ${formulas[*]} as k3plan prints them"
    sleep 0.3
  done
}

# --- the chat windows ------------------------------------------------------------------------

# expect_picture_deliveries PHASE KEY...: each window got one picture of the message of the
# newest draw: 777 pixels wide, 19 pixels per line.
expect_picture_deliveries() {
  local phase=$1 lines picture key
  shift
  shown_draws
  expected_message "$top_issue" "$tmp/$phase.message"
  lines=$(($(grep -c $'\r$' "$tmp/$phase.message") + 1))
  picture="[picture ${picture_width}x$((lines * line_height))]"
  for key in "$@"; do expect_delivery "$key" "paste ${picture:1:-1}" "send $picture"; done
  echo "  each got one picture of the message of draw $top_issue: $picture ($lines lines)"
}

# --- start ---------------------------------------------------------------------------------------

expect_ports_free $fallback_port $primary_port

echo "start k3drawd on 127.0.0.1:$fallback_port, a simulated draw every $draw_every_s s"
start_draw_service $fallback_port 1402

echo "open six windows: three chat windows, the QQ panel, a QQ verification window, a Notepad window"
i=0
for entry in "${windows[@]}"; do
  IFS='|' read -r key class title <<<"$entry"
  start_window "$key" "$class" "$title" $((800 + 10 * i)) $((20 + 70 * i))
  i=$((i + 1))
done
for entry in "${windows[@]}"; do
  IFS='|' read -r key class title <<<"$entry"
  ui wait-window "$title" --timeout-ms 30000 >/dev/null || fail "the window $title ($class) did not open"
done

echo "start the program in an empty folder"
work="$out/work"
mkdir -p "$work"
started=$(seconds)
start_program_in "$work" "$out/program.log"
wait_until_loaded "$started"

# --- the group-send window -----------------------------------------------------------------------

echo "the group-send window"
ui click "$caption" 超级按钮_群发 || fail "cannot click 超级按钮_群发"
ui wait-window "$group_caption" --timeout-ms $((settle_timeout_s * 1000)) >/dev/null ||
  fail "no window $group_caption after a click on 群发分享"
# The list is filled when the window opens and kept current every 200 ms.
deadline=$(deadline_in 5)
wanted=$(for key in "${chat_keys[@]}"; do echo "${title_of[$key]}"; done | sort)
for (( ; ; )); do
  ui rows "$group_caption" "$chat_list" --states >"$tmp/chat-rows" || fail "cannot read $chat_list"
  listed=$(cut -f 3 "$tmp/chat-rows" | sort)
  [[ $listed == "$wanted" ]] && break
  before_deadline "$deadline" || fail "$chat_list lists [${listed//$'\n'/, }], expected the chat windows [${wanted//$'\n'/, }]"
  sleep 0.3
done
[[ $(cut -f 1,2 "$tmp/chat-rows" | sort -u) == $'0\t0' ]] || fail "a listed chat window is ticked or selected at the start"
echo "  $chat_list lists exactly the chat windows: ${listed//$'\n'/, }"
text=$(ui text "$group_caption" "$closing_box") || fail "cannot read $closing_box"
[[ $text == "$default_closing" ]] || fail "$closing_box shows \"$text\" without a closing-words file"
for option in 超级按钮_带上期号 超级按钮_图片群发; do
  [[ $(ui checked "$group_caption" "$option") == 1 ]] || fail "$option is not checked without a settings file"
done
screenshot group-send-window

# row_of KEY: the list row (from 1) of that chat window.
row_of() {
  ui rows "$group_caption" "$chat_list" >"$tmp/chat-rows" || fail "cannot read $chat_list"
  awk -F'\t' -v title="${title_of[$1]}" '$1 == title { print NR; exit }' "$tmp/chat-rows"
}

# start_refused MESSAGE: a click on the start button shows MESSAGE, and the sending stays off.
start_refused() {
  local shown
  ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
  shown=$(ui message-box --of "$group_caption" --timeout 10) || fail "no message box after a start that should be refused"
  [[ $shown == "$1" ]] || fail "the refused start says \"$shown\", expected \"$1\""
  ui message-box --of "$group_caption" --press ok --timeout 5 >/dev/null || fail "cannot press OK"
  ui wait-text "$group_caption" "$start_button" 开始发送 --timeout 5 >/dev/null || fail "the refused start changed the caption"
  echo "  refused: $shown"
}

# toggle_picture_mode 0|1: a click on 图片群发, which then shows that state.
toggle_picture_mode() {
  local deadline
  ui click "$group_caption" 超级按钮_图片群发 || fail "cannot click 超级按钮_图片群发"
  deadline=$(deadline_in 5)
  until [[ $(ui checked "$group_caption" 超级按钮_图片群发) == "$1" ]]; do
    before_deadline "$deadline" || fail "图片群发 does not show the state $1 after a click"
    sleep 0.2
  done
}

echo "starts that must be refused"
mark_logs
start_refused '你还没有选择要群发的计划！'
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
expect_plan_box
ui tick "$group_caption" "$chat_list" "$(row_of groupA)" || fail "cannot tick ${title_of[groupA]}"
ui tick "$group_caption" "$chat_list" "$(row_of wechat)" || fail "cannot tick ${title_of[wechat]}"
start_refused '你还没有选择要群发的QQ群！'
expect_silent "${!title_of[@]}"

# --- as text, at once and after the next draw ----------------------------------------------------

echo "send as text: two windows ticked, the unticked one selected"
toggle_picture_mode 0
ui set-text "$group_caption" "$closing_box" "$closing_words" || fail "cannot write the closing words"
[[ $(ui text "$group_caption" "$closing_box") == "$closing_words" ]] || fail "$closing_box does not hold the closing words"
# The selection only allows the start; the ticks choose the targets.
ui select-row "$group_caption" "$chat_list" "$(row_of groupB)" || fail "cannot select ${title_of[groupB]}"
ui clipboard --set "$user_clipboard" || fail "cannot set the clipboard"
room_before_draw
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
ui wait-text "$group_caption" "$start_button" 停止发送 --timeout 10 >/dev/null ||
  fail "the start button does not show 停止发送 while sending"
wait_for_lines 15 groupA wechat
expect_text_deliveries at-once groupA wechat
expect_silent groupB panel verify other
expect_user_clipboard
screenshot sent-at-once

echo "the next draw sends again"
wait_for_lines "$delivery_timeout_s" groupA wechat
expect_text_deliveries next-draw groupA wechat
# The next draw is far: nothing more may have come, to the targets or elsewhere.
expect_silent groupA wechat groupB panel verify other
expect_user_clipboard

# --- within a draw already sent: stop, start again ----------------------------------------------

echo "pictures on; stop and start again within the draw already sent: it goes out at once"
toggle_picture_mode 1
# The draw on top has been delivered (sending is on and no delivery runs); its picture is worked
# out before the clicks, so a draw that comes after them cannot change what is checked.
room_before_draw
restart_issue=$top_issue
expected_message "$restart_issue" "$tmp/restart.message"
lines=$(($(grep -c $'\r$' "$tmp/restart.message") + 1))
picture="[picture ${picture_width}x$((lines * line_height))]"
record="$work/群发记录.txt"
recorded=$(wc -l <"$record")
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
ui wait-text "$group_caption" "$start_button" 停止发送 --timeout 10 >/dev/null ||
  fail "the start button does not show 停止发送 while sending"
wait_for_lines 15 groupA wechat
for key in groupA wechat; do expect_delivery "$key" "paste ${picture:1:-1}" "send $picture"; done
echo "  each got one picture of the message of draw $restart_issue at once: $picture"
expect_silent groupB panel verify other
expect_user_clipboard
# Each chat has its line for this send in the record (GBK).
deadline=$(deadline_in 5)
until (($(wc -l <"$record") >= recorded + 2)); do
  before_deadline "$deadline" || fail "the record has no lines for the start within the draw already sent"
  sleep 0.3
done
tail -n +$((recorded + 1)) "$record" | sed -n 1,2p | iconv -f GBK -t UTF-8 | tr -d '\r' | cut -f 2- | sort \
  >"$tmp/record.shown"
for entry in groupA:QQ wechat:微信; do
  printf '%s-%s\t%s\t已发送\t%s\n' "$(draw_field "$restart_issue" 1)" "$restart_issue" "${title_of[${entry%%:*}]}" \
    "${entry#*:}"
done | sort >"$tmp/record.expected"
if ! cmp -s "$tmp/record.expected" "$tmp/record.shown"; then
  diff -u "$tmp/record.expected" "$tmp/record.shown" >&2 || true
  fail "the record's lines (+) for the start differ from one 已发送 line per ticked chat (-)"
fi
echo "  the record has a 已发送 line for each"

# --- as a picture; a target closed before the send ---------------------------------------------------

echo "send as a picture; ${title_of[wechat]} closed before the draw"
room_before_draw
ui close "${title_of[wechat]}" >/dev/null || fail "cannot close ${title_of[wechat]}"
wait "${fixture_pid[wechat]}" || fail "${title_of[wechat]} did not end cleanly"
deadline=$(deadline_in 5)
until [[ -z $(row_of wechat) ]]; do
  before_deadline "$deadline" || fail "the closed ${title_of[wechat]} stays in $chat_list"
  sleep 0.3
done
mark_logs
wait_for_lines "$delivery_timeout_s" groupA
expect_picture_deliveries picture groupA
expect_silent groupA wechat groupB panel verify other
expect_user_clipboard
screenshot sent-picture

# --- closed while sending, Yes: hidden, and the sending goes on -------------------------------------

echo "close the group-send window while sending, answer Yes"
room_before_draw
ui click "$group_caption" 超级按钮_关闭 || fail "cannot click 超级按钮_关闭"
question=$(ui message-box --of "$group_caption" --timeout 10) || fail "no question when closing while sending"
[[ $question == '是否后台继续发送' ]] || fail "closing while sending asks \"$question\""
ui message-box --of "$group_caption" --press yes --timeout 5 >/dev/null || fail "cannot press Yes"
deadline=$(deadline_in 5)
while ui wait-window "$group_caption" --timeout-ms 0 >/dev/null 2>&1; do
  before_deadline "$deadline" || fail "the group-send window is still shown after Yes"
  sleep 0.2
done
ui wait-window "$group_caption" --include-hidden --timeout-ms 0 >/dev/null ||
  fail "the group-send window is gone after Yes; it should only be hidden"
echo "  the window is hidden"
screenshot hidden
mark_logs
wait_for_lines "$delivery_timeout_s" groupA
expect_picture_deliveries hidden groupA
expect_silent groupA wechat groupB panel verify other
expect_user_clipboard

echo "show it again and stop"
ui click "$caption" 超级按钮_群发 || fail "cannot click 超级按钮_群发"
ui wait-window "$group_caption" --timeout-ms 10000 >/dev/null || fail "the group-send window does not come back"
[[ $(ui text "$group_caption" "$start_button") == 停止发送 ]] || fail "the shown window does not say it is sending"
room_before_draw
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
ui wait-text "$group_caption" "$start_button" 开始发送 --timeout 10 >/dev/null || fail "the stop does not show 开始发送"
shown_draws
stopped_at=$top_issue
mark_logs
deadline=$(deadline_in "$delivery_timeout_s")
until shown_draws && [[ $top_issue != "$stopped_at" ]]; do
  before_deadline "$deadline" || fail "no draw after $stopped_at within $delivery_timeout_s s"
  sleep 1
done
sleep 3
expect_silent "${!title_of[@]}"
echo "  the draw $top_issue came; nothing was sent"
screenshot stopped

ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
echo "PASS"
