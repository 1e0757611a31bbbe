#!/usr/bin/env bash
# The main window end to end under Wine: the real program against a real k3drawd that
# simulates a draw every 25 s.  It checks what a user sees after start-up (the 50 newest
# draws, the first planner, no formula, an empty plan box, the newest draw in the labels),
# that the plan box shows exactly what k3plan computes for the same draws whatever planner,
# formulas and plan length are chosen, the copy button, the countdown and the arrival of a
# real new draw, and the one message box when no service answers.
#
#   mainwindow_e2e.sh PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native (Linux) programs of the native build tree; without them the
# test is skipped with exit code 77.  The service listens on 127.0.0.1:19200, the program's
# fallback address; its start-up address, port 19300, stays unserved.  Uses $DISPLAY when
# set, otherwise its own Xvfb.  Leaves screenshots and logs in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 6 ]]; then
  echo "usage: $0 PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
# Absolute paths: Wine refuses a relative WINEPREFIX, and the program runs in another folder.
program=$(realpath -m "$1") uidriver=$(realpath -m "$2") k3drawd=$(realpath -m "$3") k3plan=$(realpath -m "$4")
prefix=$(realpath -m "$5") out=$(realpath -m "$6")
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
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; the loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版'
readonly fallback_port=19200 primary_port=19300
readonly draw_every_s=25
readonly first_planner='红马计划' second_planner='超神计划'
readonly history_list='超级列表框_历史开奖' plan_box='编辑框_计划' issue_label='透明标签_当前期号'
readonly countdown_label='透明标签_开奖时间'
readonly start_timeout_s=90   # a cold wineserver, ten refused attempts at the start-up address, the load
readonly settle_timeout_s=15  # a posted click, or a draw that lands meanwhile and its replay
# The program polls for a new draw at most every 6 s once the countdown has run out.
readonly new_draw_limit_s=15
readonly exit_timeout_s=20
# Two endpoints of ten attempts each; a closed port refuses at once, a connect time-out is 5 s.
readonly no_service_timeout_s=120

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
service_pid='' program_pid='' xvfb_pid=''

cleanup() {
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_log_tail 'k3drawd log' 20 "$service_log"
  exit 1
}

k3_use_display || fail "Xvfb did not start"

rm -rf "$out"
mkdir -p "$out" "$tmp"
k3_prepare_prefix

# --- what the program shows ------------------------------------------------------------------

# read_state: the history list, the plan box and the issue label as of one moment: the list's
# top row comes last when a draw arrives (after the label and the plan box), so a top row that
# matches the label read after the plan box means the plan box had that draw too.  Sets
# shown_issue and shown_rows; leaves $tmp/rows.shown and $tmp/plan.shown.
read_state() {
  local label top
  for _ in $(seq 20); do
    ui rows "$caption" "$history_list" >"$tmp/rows.shown" || fail "cannot read the history list"
    ui text "$caption" "$plan_box" >"$tmp/plan.shown" || fail "cannot read the plan box"
    truncate -s -1 "$tmp/plan.shown" # the driver ends its output with a line feed of its own
    label=$(ui text "$caption" "$issue_label") || fail "cannot read the issue label"
    top=$(head -n 1 "$tmp/rows.shown" | cut -f 1)
    if [[ -n $top && $label == "当前期号:$top" ]]; then
      shown_issue=$top
      shown_rows=$(wc -l <"$tmp/rows.shown")
      return 0
    fi
    sleep 0.3
  done
  fail "the issue label ($label) and the top row of the history list ($top) disagree for 20 reads"
}

# check_history: the history list holds the draws of the start-up and every draw since, as the
# service stores them, newest on top.
check_history() {
  local since expected
  export_draws || fail "k3drawd export failed"
  since=$(draws_after "$loaded_issue")
  [[ $since -ge 0 ]] || fail "the service no longer has the draw $loaded_issue"
  expected=$((50 + since - $(draws_after "$shown_issue")))
  [[ $shown_rows -eq $expected ]] ||
    fail "the history list has $shown_rows rows with $shown_issue on top, expected $expected (50 at start-up up to $loaded_issue and each draw since)"
  draws_ending_at "$shown_issue" "$shown_rows" || fail "the service has no $shown_rows draws up to $shown_issue"
  if ! cmp -s "$tmp/rows.expected" "$tmp/rows.shown"; then
    diff -u "$tmp/rows.expected" "$tmp/rows.shown" >&2 || true
    fail "the history list (+) differs from the service's draws (-), newest first"
  fi
}

# expect_plan_box PLANNER PERIODS FORMULA...: waits until the plan box shows exactly what k3plan
# prints for the program's draws with that planner, plan length and formulas (in that order).
# A draw that lands meanwhile is taken into account.
expect_plan_box() {
  local planner=$1 periods=$2 deadline args=()
  shift 2
  local formula
  for formula in "$@"; do args+=(--formula "$formula"); done
  deadline=$(deadline_in "$settle_timeout_s")
  for (( ; ; )); do
    read_state
    check_history
    "$k3plan" --planner "$planner" --periods "$periods" "${args[@]}" --draws "$tmp/draws.txt" >"$tmp/plan.expected" ||
      fail "k3plan failed"
    cmp -s "$tmp/plan.expected" "$tmp/plan.shown" && return 0
    before_deadline "$deadline" || break
    sleep 0.3
  done
  echo "--- k3plan --planner $planner --periods $periods ${args[*]} over $shown_rows draws up to $shown_issue:" >&2
  show_text "$tmp/plan.expected"
  echo "--- the plan box:" >&2
  show_text "$tmp/plan.shown"
  fail "the plan box is not what k3plan prints (planner $planner, plan length $periods, formulas $*)"
}

# expect_checked CAPTION...: exactly these buttons are checked.
expect_checked() {
  local shown wanted
  ui controls "$caption" --design MainWindow >"$tmp/controls" || fail "cannot list the controls"
  shown=$(awk -F'\t' '$4 == 1 { print $6 }' "$tmp/controls" | sort)
  wanted=$(printf '%s\n' "$@" | sort)
  [[ $shown == "$wanted" ]] || fail "checked buttons: [${shown//$'\n'/, }], expected [${wanted//$'\n'/, }]"
}

# control_text NAME: the text of a control in the last `controls` listing.
control_text() { awk -F'\t' -v name="$1" '$5 == name { print $6 }' "$tmp/controls"; }

# setting SECTION KEY: a value of the program's 配置.ini (GBK) in its working folder.
setting() {
  [[ -f "$work/配置.ini" ]] || return 0
  iconv -f GBK -t UTF-8 "$work/配置.ini" | tr -d '\r' |
    awk -v section="[$1]" -v key="$2" '/^\[/ { inside = ($0 == section) } inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }'
}

expect_setting() {
  local deadline value
  deadline=$(deadline_in 5)
  for (( ; ; )); do
    value=$(setting "$1" "$2")
    [[ $value == "$3" ]] && return 0
    before_deadline "$deadline" || break
    sleep 0.2
  done
  echo "--- 配置.ini:" >&2
  iconv -f GBK -t UTF-8 "$work/配置.ini" >&2 2>/dev/null || echo "    (no file)" >&2
  fail "配置.ini holds $2=$value in [$1], expected $3"
}

# expect_dice ISSUE: the three dice labels show the dice of that draw.
expect_dice() {
  local label shown wanted
  ui controls "$caption" --design MainWindow >"$tmp/controls" || fail "cannot list the controls"
  shown="$(control_text 透明标签_开奖1),$(control_text 透明标签_开奖3),$(control_text 透明标签_开奖5)"
  wanted="$(draw_field "$1" 4),$(draw_field "$1" 5),$(draw_field "$1" 6)"
  [[ $shown == "$wanted" ]] || fail "the dice labels show $shown, the draw $1 is $wanted"
  label=$(control_text "$issue_label")
  [[ $label == "当前期号:$1" ]] || fail "the issue label shows \"$label\", expected \"当前期号:$1\""
}

start_program() {
  work="$out/$1/work"
  mkdir -p "$work"
  (cd "$work" && exec wine "$program" >"$out/$1/program.log" 2>&1) &
  program_pid=$!
}

# --- with the service ------------------------------------------------------------------------

expect_ports_free $fallback_port $primary_port

echo "start k3drawd on 127.0.0.1:$fallback_port, a simulated draw every $draw_every_s s"
start_draw_service $fallback_port 1401

# A paused service keeps the program in its first phase, so the splash window stays up long
# enough for a screenshot; the program's connection waits in the service's backlog.
kill -STOP "$service_pid"
echo "start the program in an empty folder"
started=$(seconds)
start_program with-service
deadline=$(deadline_in "$start_timeout_s")
# The program blocks in its HTTP exchange, so window texts cannot be read: look for a shown
# window of the program's class instead.
until ui list >"$tmp/windows" && grep -q $'\tK3TopLevelWindow\t' "$tmp/windows"; do
  before_deadline "$deadline" || fail "no splash window within $start_timeout_s s"
  sleep 0.2
done
sleep 1
screenshot splash
kill -CONT "$service_pid"

wait_until_loaded "$started" "$deadline"

echo "after start-up"
ui list >"$tmp/windows" || fail "cannot list the windows"
[[ $(grep -c $'\tK3TopLevelWindow\t' "$tmp/windows") -eq 1 ]] || fail "more than one program window is shown (the splash window stays?)"
read_state
if [[ $shown_rows -ne 50 ]]; then
  # A draw that landed between the load and this look is the only excuse for a 51st row.
  export_draws || fail "k3drawd export failed"
  [[ $shown_rows -eq 51 ]] || fail "the history list has $shown_rows rows after start-up, expected 50"
  echo "  (a draw arrived right after the load)"
  loaded_issue=$(sed -n 2p "$tmp/rows.shown" | cut -f 1)
else
  loaded_issue=$shown_issue
fi
check_history
echo "  history: $shown_rows rows, $shown_issue on top, as the service stores them"
expect_dice "$shown_issue"
expect_checked "$first_planner"
[[ ! -s $tmp/plan.shown ]] || { show_text "$tmp/plan.shown"; fail "the plan box is not empty after start-up"; }
expect_setting 曜衡江苏快3全能版 公式期数 3
screenshot main-window

echo "formulas, in the order they are checked"
chosen=()
toggle() {
  ui click "$caption" --caption "$1" || fail "cannot click $1"
  if [[ " ${chosen[*]} " == *" $1 "* ]]; then
    local kept=() formula
    for formula in "${chosen[@]}"; do [[ $formula == "$1" ]] || kept+=("$formula"); done
    chosen=("${kept[@]}")
  else
    chosen+=("$1")
  fi
  expect_plan_box "$first_planner" 3 "${chosen[@]}"
  echo "  ${chosen[*]}: as k3plan prints"
}
toggle 和值大小
toggle 个位定3码
toggle 二同号复选
toggle 个位定3码 # off: the others keep their order
toggle 个位定3码 # on again: now the last
expect_checked "$first_planner" "${chosen[@]}"
screenshot main-window-plans

echo "another planner"
ui click "$caption" --caption "$second_planner" || fail "cannot click $second_planner"
expect_plan_box "$second_planner" 3 "${chosen[@]}"
expect_checked "$second_planner" "${chosen[@]}"
echo "  $second_planner: as k3plan prints; one planner checked"

echo "plan length 1"
ui select-combo "$caption" 组合框_公式期数 0 || fail "cannot choose 1 in 组合框_公式期数"
ui click "$caption" 超级按钮_切换 || fail "cannot click 超级按钮_切换"
expect_plan_box "$second_planner" 1 "${chosen[@]}"
expect_setting 曜衡江苏快3全能版 公式期数 1
echo "  as k3plan prints; 配置.ini holds 公式期数=1"

echo "copy"
ui clipboard --set 'not the plans' || fail "cannot set the clipboard"
ui text "$caption" "$plan_box" >"$tmp/plan.before" || fail "cannot read the plan box"
ui click "$caption" 超级按钮_复制 || fail "cannot click 超级按钮_复制"
balloon=$(ui balloon "$caption" --timeout 5) || fail "no balloon tip after the copy"
[[ $balloon == '已复制到剪辑版' ]] || fail "the balloon tip says \"$balloon\", expected \"已复制到剪辑版\""
deadline=$(deadline_in 5)
until ui clipboard >"$tmp/clipboard" 2>/dev/null && [[ $(cat "$tmp/clipboard") != 'not the plans' ]]; do
  before_deadline "$deadline" || fail "the clipboard still does not hold the plans 5 s after the copy"
  sleep 0.2
done
ui text "$caption" "$plan_box" >"$tmp/plan.after" || fail "cannot read the plan box"
# A draw may land during the copy: the clipboard holds the text before or after it.
if ! cmp -s "$tmp/clipboard" "$tmp/plan.before" && ! cmp -s "$tmp/clipboard" "$tmp/plan.after"; then
  echo "--- the plan box:" >&2
  show_text "$tmp/plan.after"
  echo "--- the clipboard:" >&2
  show_text "$tmp/clipboard"
  fail "the clipboard does not hold the plan box's text"
fi
echo "  the clipboard holds the plan box's text; the balloon tip says $balloon"

echo "countdown and a new draw"
# Two looks 1.5 s apart within one countdown, with a few seconds left so that the draw to come
# is still ahead once the state before it has been read.
deadline=$(deadline_in $((draw_every_s * 2)))
for (( ; ; )); do
  first=$(ui text "$caption" "$countdown_label") || fail "cannot read the countdown"
  sleep 1.5
  second=$(ui text "$caption" "$countdown_label") || fail "cannot read the countdown"
  if first_s=$(countdown_seconds "$first") && second_s=$(countdown_seconds "$second") && ((second_s <= first_s)); then
    ((second_s < first_s)) || fail "the countdown stays at \"$first\""
    ((first_s <= draw_every_s)) || fail "the countdown shows $first, but the draws are $draw_every_s s apart"
    ((second_s < 4)) || break
  fi
  before_deadline "$deadline" || fail "the countdown read \"$first\" then \"$second\", not a time counting down"
  sleep 1
done
echo "  $first, then $second"
read_state
before_issue=$shown_issue before_rows=$shown_rows
ui wait-text "$caption" "$countdown_label" '正在开奖……' --timeout $((draw_every_s + 10)) >/dev/null ||
  fail "the countdown never showed 正在开奖……"
echo "  正在开奖……"
deadline=$(deadline_in $((new_draw_limit_s + 10)))
until export_draws && [[ $(draws_after "$before_issue") -ge 1 ]]; do
  before_deadline "$deadline" || fail "k3drawd published no draw after $before_issue"
  sleep 0.2
done
new_issue=$(awk -F, -v issue="$before_issue" 'NR > 1 { line[++n] = $2; if ($2 == issue) at = n } END { print line[at + 1] }' "$tmp/export.csv")
# When the service made it, from its log line: an accelerated run stamps its draws with their
# time in the timetable, not with the clock's.
draw_logged() { grep -m1 " k3drawd: draw $(draw_field "$new_issue" 1)-$new_issue " "$service_log" | cut -c1-19; }
until [[ -n $(draw_logged) ]]; do
  before_deadline "$deadline" || fail "k3drawd did not log the draw $new_issue"
  sleep 0.1
done
published=$(TZ=Asia/Shanghai date -d "$(draw_logged)" +%s)
ui wait-text "$caption" "$issue_label" "当前期号:$new_issue" --timeout $new_draw_limit_s >/dev/null ||
  fail "the issue label does not show the new draw $new_issue"
latency=$(elapsed_since "$published")
awk -v l="$latency" -v limit="$new_draw_limit_s" 'BEGIN { exit !(l <= limit) }' ||
  fail "the new draw $new_issue showed $latency s after the service published it"
echo "  the draw $new_issue shows $latency s after the service published it"
expect_dice "$new_issue"
expect_plan_box "$second_planner" 1 "${chosen[@]}"
[[ $shown_issue == "$new_issue" && $shown_rows -eq $((before_rows + 1)) ]] ||
  fail "after the draw $new_issue the history list has $shown_rows rows with $shown_issue on top"
echo "  history: $shown_rows rows with $new_issue on top; the plan box is what k3plan prints for them"
screenshot new-draw

ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$work/../program.log"

# --- without a service ---------------------------------------------------------------------

echo "no service listening"
kill "$service_pid"
wait "$service_pid" || fail "k3drawd did not end cleanly"
service_pid=
for port in $fallback_port $primary_port; do
  ! listening "$port" || fail "something still listens on 127.0.0.1:$port"
done
started=$(seconds)
start_program without-service
message=$(ui message-box --of "$caption" --timeout "$no_service_timeout_s") ||
  fail "no message box within $no_service_timeout_s s"
screenshot no-service
[[ $message == '初始化连接服务器失败！：服务器访问失败! 错误代码：9999' ]] ||
  fail "the message box says \"$message\""
echo "  after $(elapsed_since "$started") s: $message"
ui message-box --of "$caption" --press ok --timeout 5 >/dev/null || fail "could not press OK"
wait_for_exit "OK" "$work/../program.log"
[[ ! -e "$work/配置.ini" ]] || fail "配置.ini was written although nothing was loaded"

echo "PASS"
