#!/usr/bin/env bash
# Picking a window for the group send, end to end under Wine with real mouse input: the real
# program against a real k3drawd, a classic QQ stand-in chat, and a stand-in chat of a
# messenger no profile knows (class SomeChatWnd of Other.exe, a title with an emoji).
#   - The unknown chat is not listed.
#   - xdotool presses the mouse on the group-send window's target icon, drags it in steps and
#     lets go: over the program's own main window and over the desktop nothing is added; over
#     the unknown chat, that chat is listed and ticked, remembered in 配置.ini, and gets the
#     message exactly once at the next draw, recorded as 选取.
#   - The program is closed and started again: the chat is listed again, ticked, and served.
# A screenshot is taken in the middle of the drag (pick-dragging.png).
#
#   groupsend_pick_e2e.sh PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native (Linux) programs; without them, or without xdotool, the test is
# skipped with exit code 77.  Uses $DISPLAY when set, otherwise its own Xvfb.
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
if ! command -v xdotool >/dev/null; then
  echo "SKIP: no xdotool for the real mouse input (scripts/setup.sh installs it)" >&2
  exit $skipped
fi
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
readonly chat_list='选择列表框1' closing_box='编辑框2' start_button='超级按钮_开始发送'
readonly picker='图标_选取窗口' pick_status='标签_选取窗口'
readonly closing_words='祝大家好运！'
readonly user_clipboard='我的剪贴板'
readonly start_timeout_s=90 settle_timeout_s=15
readonly phase_room_s=15
readonly exit_timeout_s=20
readonly other_title='别的聊天群🎲' other_marked='别的聊天群〔U+1F3B2〕'
# An empty place of the screen: no window lies there, only the desktop.
readonly desktop_x=6 desktop_y=794 screen_width=1280

# groupsend-lib.sh reads "key|class|title" entries.
windows=("classic|TXGuiFoundation|经典QQ群" "other|SomeChatWnd|$other_title")

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
logs="$out/chat-logs"
work="$out/work"
programs="$out/programs"
record="$work/群发记录.txt"
settings="$work/配置.ini"
service_pid='' program_pid='' xvfb_pid=''

cleanup() {
  xdotool mouseup 1 2>/dev/null || true
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_chat_logs
  if [[ -e $settings ]]; then
    echo "--- 配置.ini:" >&2
    iconv -f GBK -t UTF-8 "$settings" | sed 's/^/    | /' >&2 || true
  fi
  show_log_tail 'k3drawd log' 10 "$service_log"
  exit 1
}

k3_use_display || fail "Xvfb did not start"
rm -rf "$out"
mkdir -p "$out" "$tmp" "$logs" "$work" "$programs"
k3_prepare_prefix
cp "$chatfixture" "$programs/Other.exe"

# rows: the chat list as "ticked<TAB>title" lines, sorted: the list's order follows the
# windows' order on the screen.
rows() {
  ui rows "$group_caption" "$chat_list" --states >"$tmp/rows" || fail "cannot read $chat_list"
  cut -f 1,3 "$tmp/rows" | LC_ALL=C sort -t $'\t' -k 2
}
row_of() { ui rows "$group_caption" "$chat_list" | awk -F'\t' -v title="$1" '$1 == title { print NR; exit }'; }

# centre_of WINDOW [NAME]: "x y" of the middle of a window or of a control of the program.
centre_of() {
  local place
  place=$(ui rect "$@") || fail "cannot find where $* is"
  awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }' <<<"$place"
}

# drag_picker X Y [SHOT]: presses the mouse on the target icon, moves it to X,Y in twelve steps
# and lets go there, as a user does; takes the screenshot SHOT just before letting go.
drag_picker() {
  local to_x=$1 to_y=$2 shot=${3:-} from_x from_y step
  read -r from_x from_y <<<"$(centre_of "$group_caption" "$picker")"
  xdotool mousemove --sync "$from_x" "$from_y" || fail "xdotool cannot move the mouse"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for step in $(seq 1 12); do
    xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 12)) $((from_y + (to_y - from_y) * step / 12))
    sleep 0.1
  done
  sleep 0.5
  [[ -z $shot ]] || screenshot "$shot"
  xdotool mouseup 1
  sleep 0.5
}

# expect_rows WANT WHY: within 5 s the list shows WANT (as rows prints it).
expect_rows() {
  local want why=$2 deadline
  want=$(LC_ALL=C sort -t $'\t' -k 2 <<<"$1")
  deadline=$(deadline_in 5)
  until [[ $(rows) == "$want" ]]; do
    before_deadline "$deadline" || fail "$why: $chat_list shows [$(rows | tr '\t\n' ' ;')], expected [$(tr '\t\n' ' ;' <<<"$want")]"
    sleep 0.3
  done
}

# text_mode: 图片群发 off (the option is remembered across runs).
text_mode() {
  local deadline
  [[ $(ui checked "$group_caption" 超级按钮_图片群发) == 0 ]] && return 0
  ui click "$group_caption" 超级按钮_图片群发 || fail "cannot click 超级按钮_图片群发"
  deadline=$(deadline_in 5)
  until [[ $(ui checked "$group_caption" 超级按钮_图片群发) == 0 ]]; do
    before_deadline "$deadline" || fail "图片群发 stays checked after a click"
    sleep 0.2
  done
}

# open_group_send: the main window loaded, its group-send window open.
open_group_send() {
  local started
  started=$(seconds)
  start_program_in "$work" "$out/program.log"
  wait_until_loaded "$started"
  ui click "$caption" 超级按钮_群发 || fail "cannot click 超级按钮_群发"
  ui wait-window "$group_caption" --timeout-ms $((settle_timeout_s * 1000)) >/dev/null || fail "no window $group_caption"
}

# --- start ---------------------------------------------------------------------------------------

expect_ports_free $fallback_port $primary_port
echo "start k3drawd on 127.0.0.1:$fallback_port, a simulated draw every $draw_every_s s"
start_draw_service $fallback_port 1919

echo "open a classic QQ chat and a chat of a messenger no profile knows (SomeChatWnd of Other.exe)"
start_window classic TXGuiFoundation 经典QQ群 780 20
# Right of the program's windows, which open later and lie over what they cover; it reaches
# beyond the screen's right edge.
chatfixture="$programs/Other.exe" start_window other SomeChatWnd "$other_title" 1080 390
for key in classic other; do
  ui wait-window "${title_of[$key]}" --timeout-ms 30000 >/dev/null || fail "the window ${title_of[$key]} did not open"
done

echo "start the program"
open_group_send
expect_rows $'0\t经典QQ群' "before any pick"
echo "  $chat_list lists the classic chat only"

for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
text_mode
ui set-text "$group_caption" "$closing_box" "$closing_words" || fail "cannot write the closing words"
ui tick "$group_caption" "$chat_list" 1 || fail "cannot tick the classic chat"
ui select-row "$group_caption" "$chat_list" 1 || fail "cannot select the classic chat"
ui clipboard --set "$user_clipboard" || fail "cannot set the clipboard"

echo "start sending: the classic chat gets the message at once"
room_before_draw
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
wait_for_lines 30 classic
expect_text_deliveries at-once classic
expect_silent other

# --- picks that add nothing --------------------------------------------------------------------

echo "drag the target onto the program's own main window: nothing is added"
# Its lower left corner: the group-send window lies over its middle.
place=$(ui rect "$caption") || fail "cannot find where $caption is"
read -r left top right bottom <<<"$place"
main_right=$right
drag_picker $((left + 40)) $((bottom - 40))
expect_rows $'1\t经典QQ群' "after a drop on the main window"
status=$(ui text "$group_caption" "$pick_status")
[[ $status == 不能选取本程序自己的窗口 ]] || fail "after a drop on the main window the status shows \"$status\""
echo "  refused: $status"

echo "drag the target onto the desktop: nothing is added"
drag_picker $desktop_x $desktop_y
expect_rows $'1\t经典QQ群' "after a drop on the desktop"
status=$(ui text "$group_caption" "$pick_status")
[[ $status == 不能选取桌面 || $status == 这里没有窗口 ]] || fail "after a drop on the desktop the status shows \"$status\""
echo "  refused: $status"
[[ ! -e $settings ]] || ! iconv -f GBK -t UTF-8 "$settings" | grep -q '群发选取窗口' ||
  fail "a refused drop was remembered in 配置.ini"

# --- the pick ---------------------------------------------------------------------------------

echo "drag the target onto the unknown chat: it is listed, ticked and remembered"
room_before_draw
# The middle of the part on the screen.
place=$(ui rect "$other_title") || fail "cannot find where $other_title is"
read -r left top right bottom <<<"$place"
((right > screen_width)) && right=$screen_width
x=$(((left + right) / 2)) y=$(((top + bottom) / 2))
((x > main_right)) || fail "$other_title lies under the main window (x $x, the main window ends at $main_right)"
drag_picker "$x" "$y" pick-dragging
expect_rows $'1\t经典QQ群\n1\t'"$other_title" "after the drop on $other_title"
status=$(ui text "$group_caption" "$pick_status")
[[ $status == "已加入并勾选：$other_marked" ]] || fail "after the pick the status shows \"$status\""
[[ -e $settings ]] || fail "no 配置.ini after the pick"
iconv -f GBK -t UTF-8 "$settings" | tr -d '\r' >"$tmp/settings.txt" || fail "配置.ini is not GBK text"
grep -qxF "1=\"Other.exe|SomeChatWnd|$other_marked\"" "$tmp/settings.txt" ||
  fail "配置.ini does not remember the pick as 1=\"Other.exe|SomeChatWnd|$other_marked\""
echo "  listed and ticked; 配置.ini: $(grep -F 'Other.exe' "$tmp/settings.txt")"

echo "the next draw goes to both chats, once each"
mark_logs
wait_for_lines $((draw_every_s + 30)) classic other
expect_text_deliveries next-draw classic other
ui click "$group_caption" "$start_button" || fail "cannot click $start_button to stop"
ui wait-text "$group_caption" "$start_button" 开始发送 --timeout 10 >/dev/null || fail "the stop does not show 开始发送"
sleep 2
expect_silent classic other
prefix=$(draw_field "$delivered_issue" 1)
iconv -f GBK -t UTF-8 "$record" | tr -d '\r' | cut -f 2- >"$tmp/record.fields" || fail "the record is not GBK text"
grep -qxF "$prefix-$delivered_issue	$other_marked	已发送	选取" "$tmp/record.fields" ||
  fail "the record has no line \"$prefix-$delivered_issue	$other_marked	已发送	选取\""
echo "  each got draw $delivered_issue once; the record names the picked chat as 选取"

# --- a restart ----------------------------------------------------------------------------------

echo "close the program and start it again: the picked chat is listed again, ticked, and served"
ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
open_group_send
expect_rows $'0\t经典QQ群\n1\t'"$other_title" "after the restart"
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
text_mode
ui set-text "$group_caption" "$closing_box" "$closing_words" || fail "cannot write the closing words"
ui select-row "$group_caption" "$chat_list" "$(row_of "$other_title")" || fail "cannot select $other_title"
room_before_draw
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
wait_for_lines 30 other
expect_text_deliveries after-restart other
ui click "$group_caption" "$start_button" || fail "cannot click $start_button to stop"
sleep 2
expect_silent classic other
screenshot pick-restarted

ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
echo "PASS"
