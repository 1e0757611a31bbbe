#!/usr/bin/env bash
# Group send to the messengers people run today, end to end under Wine: the real program against
# a real k3drawd, and stand-in chat windows (copies of chatfixture named as each messenger's
# program, so the owning program's image name is real):
#   - a classic QQ chat (TXGuiFoundation, any program),
#   - a chat of QQ on its Chromium shell (Chrome_WidgetWin_1 of QQ.exe) and its main panel "QQ",
#   - a WeChat 4 chat (Qt51514QWindowIcon of Weixin.exe) and its main window "微信",
#   - two groups whose names differ only in an emoji GBK lacks (彩票群😀 of Weixin.exe,
#     彩票群🎲 of QQ.exe),
#   - a browser window (Chrome_WidgetWin_1 of chrome.exe).
# It checks that exactly the five chats are listed, each with its whole title; that each gets
# the message exactly once while the main panels and the browser get nothing; and that the
# delivery record names every chat in full (〔U+…〕 for the emoji) with its messenger.
#
#   groupsend_messengers_e2e.sh PROGRAM.exe UIDRIVER.exe CHATFIXTURE.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native (Linux) programs; without them the test is skipped with exit
# code 77.  Uses $DISPLAY when set, otherwise its own Xvfb.  Leaves screenshots, the chat
# windows' logs, the record and the service's log in OUTPUT-DIR.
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
readonly chat_list='选择列表框1' closing_box='编辑框2' start_button='超级按钮_开始发送'
readonly closing_words='祝大家好运！'
readonly user_clipboard='我的剪贴板'
readonly start_timeout_s=90 settle_timeout_s=15
readonly phase_room_s=15
readonly exit_timeout_s=20
readonly qt_class=Qt51514QWindowIcon chromium_class=Chrome_WidgetWin_1

# key|program|class|title|kind in the record (empty: never listed)
readonly entries=(
  "classic|chatfixture.exe|TXGuiFoundation|经典QQ群|QQ"
  "qqnt|QQ.exe|$chromium_class|新版QQ群|QQ新版"
  "wechat4|Weixin.exe|$qt_class|微信4群|微信4"
  "smile|Weixin.exe|$qt_class|彩票群😀|微信4"
  "dice|QQ.exe|$chromium_class|彩票群🎲|QQ新版"
  "panel|QQ.exe|$chromium_class|QQ|"
  "wxmain|Weixin.exe|$qt_class|微信|"
  "browser|chrome.exe|$chromium_class|快3开奖直播 - Google Chrome|"
)
readonly chat_keys=(classic qqnt wechat4 smile dice) other_keys=(panel wxmain browser)
# groupsend-lib.sh reads "key|class|title" entries.
windows=()
declare -A kind_of
for entry in "${entries[@]}"; do
  IFS='|' read -r key exe class title kind <<<"$entry"
  windows+=("$key|$class|$title")
  kind_of[$key]=$kind
done

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
logs="$out/chat-logs"
work="$out/work"
programs="$out/programs"
record="$work/群发记录.txt"
service_pid='' program_pid='' xvfb_pid=''

cleanup() {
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
mkdir -p "$out" "$tmp" "$logs" "$work" "$programs"
k3_prepare_prefix

# The stand-in under each messenger's program name; chatfixture.exe stands for itself.
for exe in QQ.exe Weixin.exe chrome.exe; do cp "$chatfixture" "$programs/$exe"; done

row_of() {
  ui rows "$group_caption" "$chat_list" >"$tmp/chat-rows" || fail "cannot read $chat_list"
  awk -F'\t' -v title="${title_of[$1]}" '$1 == title { print NR; exit }' "$tmp/chat-rows"
}

# --- start ---------------------------------------------------------------------------------------

expect_ports_free $fallback_port $primary_port
echo "start k3drawd on 127.0.0.1:$fallback_port, a simulated draw every $draw_every_s s"
start_draw_service $fallback_port 1919

echo "open eight windows: five chats of four kinds, the QQ and WeChat main windows, a browser window"
i=0
for entry in "${entries[@]}"; do
  IFS='|' read -r key exe class title kind <<<"$entry"
  program_file=$chatfixture
  [[ $exe == chatfixture.exe ]] || program_file="$programs/$exe"
  chatfixture=$program_file start_window "$key" "$class" "$title" $((780 + 10 * i)) $((20 + 60 * i))
  i=$((i + 1))
done
for key in "${!title_of[@]}"; do
  ui wait-window "${title_of[$key]}" --timeout-ms 30000 >/dev/null || fail "the window ${title_of[$key]} did not open"
done
ui windows >"$tmp/windows" 2>/dev/null || true

echo "start the program"
started=$(seconds)
start_program_in "$work" "$out/program.log"
wait_until_loaded "$started"

ui click "$caption" 超级按钮_群发 || fail "cannot click 超级按钮_群发"
ui wait-window "$group_caption" --timeout-ms $((settle_timeout_s * 1000)) >/dev/null || fail "no window $group_caption"
deadline=$(deadline_in 10)
wanted=$(for key in "${chat_keys[@]}"; do echo "${title_of[$key]}"; done | LC_ALL=C sort)
for (( ; ; )); do
  ui rows "$group_caption" "$chat_list" >"$tmp/chat-rows" || fail "cannot read $chat_list"
  listed=$(cut -f 1 "$tmp/chat-rows" | LC_ALL=C sort)
  [[ $listed == "$wanted" ]] && break
  before_deadline "$deadline" || fail "$chat_list lists [${listed//$'\n'/, }], expected the chats [${wanted//$'\n'/, }]"
  sleep 0.3
done
echo "  $chat_list lists exactly the five chats: ${listed//$'\n'/, }"
screenshot messengers-listed

for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
ui click "$group_caption" 超级按钮_图片群发 || fail "cannot click 超级按钮_图片群发"
deadline=$(deadline_in 5)
until [[ $(ui checked "$group_caption" 超级按钮_图片群发) == 0 ]]; do
  before_deadline "$deadline" || fail "图片群发 stays checked after a click"
  sleep 0.2
done
ui set-text "$group_caption" "$closing_box" "$closing_words" || fail "cannot write the closing words"
for key in "${chat_keys[@]}"; do
  ui tick "$group_caption" "$chat_list" "$(row_of "$key")" || fail "cannot tick ${title_of[$key]}"
done
ui select-row "$group_caption" "$chat_list" "$(row_of classic)" || fail "cannot select ${title_of[classic]}"
ui clipboard --set "$user_clipboard" || fail "cannot set the clipboard"

# --- every chat once, nothing elsewhere ----------------------------------------------------------

echo "start sending to the five chats"
room_before_draw
mark_logs
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
wait_for_lines 30 "${chat_keys[@]}"
expect_text_deliveries at-once "${chat_keys[@]}"
prefix=$(draw_field "$delivered_issue" 1)
expect_silent "${chat_keys[@]}" "${other_keys[@]}"
expect_user_clipboard
screenshot messengers-sent

echo "stop before the next draw: nothing more goes anywhere"
ui click "$group_caption" "$start_button" || fail "cannot click $start_button"
ui wait-text "$group_caption" "$start_button" 开始发送 --timeout 10 >/dev/null || fail "the stop does not show 开始发送"
sleep 2
expect_silent "${chat_keys[@]}" "${other_keys[@]}"
echo "  each chat got the message exactly once; the main panels and the browser got nothing"

echo "the record names each chat in full with its messenger"
[[ -e $record ]] || fail "no delivery record $record"
iconv -f GBK -t UTF-8 "$record" | tr -d '\r' | cut -f 2- | LC_ALL=C sort >"$tmp/record.fields" ||
  fail "the record is not GBK text"
for key in "${chat_keys[@]}"; do
  title=${title_of[$key]}
  title=${title//😀/〔U+1F600〕}
  title=${title//🎲/〔U+1F3B2〕}
  printf '%s\t%s\t已发送\t%s\n' "$prefix-$delivered_issue" "$title" "${kind_of[$key]}"
done | LC_ALL=C sort >"$tmp/record.expected"
if ! cmp -s "$tmp/record.expected" "$tmp/record.fields"; then
  diff -u "$tmp/record.expected" "$tmp/record.fields" >&2 || true
  fail "the delivery record (+) differs from the deliveries (-)"
fi
sed 's/^/    | /' "$tmp/record.fields"

ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
echo "PASS"
