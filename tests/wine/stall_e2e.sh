#!/usr/bin/env bash
# A stalled data service, end to end under Wine with a real k3drawd (a draw every 20 s): the
# service is stopped with SIGSTOP, so it still takes connections but never answers, as a
# stalled server, a proxy with a dead upstream or a filtering firewall does.
#   running   for 60 s while the main window runs: an empty message sent to the window once a
#             second is taken within a second every time; a planner click and a formula click
#             change the plan box meanwhile; after SIGCONT the draws missed arrive with no
#             hole; then, stalled again, closing the window ends the program within seconds.
#   start-up  the service stopped before the program starts: the splash window takes every
#             message within a second, and closing it ends the program at once.
#
#   stall_e2e.sh PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native programs of the native build tree; without them the test is
# skipped with exit code 77.  Leaves screenshots and logs in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 6 ]]; then
  echo "usage: $0 PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
program=$(realpath -m "$1") uidriver=$(realpath -m "$2") k3drawd=$(realpath -m "$3") k3plan=$(realpath -m "$4")
prefix=$(realpath -m "$5") out=$(realpath -m "$6")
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
# shellcheck source=tests/wine/catchup-lib.sh
source "$here/catchup-lib.sh"
k3_wine_env "$prefix"
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版' # the main window's, and the splash window's
readonly port=19200
readonly draw_every_s=20
readonly stall_s=60
readonly history_list='超级列表框_历史开奖' plan_box='编辑框_计划' issue_label='透明标签_当前期号'
readonly countdown_label='透明标签_开奖时间'
readonly planner='红马计划' other_planner='超神计划'
readonly formulas=(和值大小 个位定3码)
readonly other_formula='独胆定1码'
readonly start_timeout_s=90
readonly one_poll_s=15
readonly busy_s=10
readonly exit_timeout_s=20
# Closing while a call hangs: the program is gone within this, Wine's own ending included.
readonly close_limit_s=5

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
service_pid='' program_pid='' xvfb_pid='' probe_pid=''

cleanup() {
  if [[ -n $probe_pid ]]; then kill "$probe_pid" 2>/dev/null || true; fi
  stop_service
  end_wine "$program_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_log_tail 'k3drawd log' 20 "$service_log"
  exit 1
}

# start_probe SECONDS LOG: the UI driver sends the shown window of $caption an empty message
# once a second for SECONDS and fails on an answer that takes a second or more; sets probe_pid.
start_probe() {
  wine "$uidriver" probe "$caption" --seconds "$1" --limit-ms 1000 >"$2" 2>&1 &
  probe_pid=$!
}

# end_probe WHAT LOG: the probe passed.
end_probe() {
  local code=0
  wait "$probe_pid" || code=$?
  probe_pid=
  if ((code != 0)); then
    cat "$2" >&2
    fail "the window did not take every message within a second $1"
  fi
  echo "  $(tail -n 1 "$2" | tr -d '\r')"
}

# plan_box_text: the plan box now (a read the window must answer within a second).
plan_box_text() { ui_within 30 text "$caption" "$plan_box" --timeout 1 || fail "cannot read the plan box"; }

# expect_plan_box_change BEFORE WHAT: the plan box shows other plans than BEFORE within 5 s.
expect_plan_box_change() {
  local deadline
  deadline=$(deadline_in 5)
  until [[ $(plan_box_text) != "$1" ]]; do
    before_deadline "$deadline" || fail "the plan box did not change after $2 during the stall"
    sleep 0.2
  done
}

# wait_for_exit_within SECONDS WHAT LOG: the program ends with exit code 0 within SECONDS.
wait_for_exit_within() {
  local started deadline code=0
  started=$(seconds)
  deadline=$(deadline_in "$1")
  while kill -0 "$program_pid" 2>/dev/null; do
    before_deadline "$deadline" || { cat "$3" >&2; fail "the program still runs $1 s after $2"; }
    sleep 0.05
  done
  wait "$program_pid" || code=$?
  program_pid=
  [[ $code -eq 0 ]] || { cat "$3" >&2; fail "exit code $code after $2, expected 0"; }
  echo "  the program ended with exit code 0, $(elapsed_since "$started") s after $2"
}

k3_use_display || fail "Xvfb did not start"
rm -rf "$out"
mkdir -p "$out" "$tmp"
k3_prepare_prefix

expect_ports_free $port
echo "start k3drawd on 127.0.0.1:$port, a simulated draw every $draw_every_s s"
start_draw_service $port 1401

# --- the running program -----------------------------------------------------------------------

echo "start the program"
started=$(seconds)
mkdir -p "$out/running"
start_program_in "$out/running" "$out/running.log"
wait_until_loaded "$started"
read_state
[[ $shown_rows -ge 50 ]] || fail "the history list has $shown_rows rows after start-up, expected 50"
loaded_issue=$(sed -n "$((shown_rows - 49))p" "$tmp/rows.shown" | cut -f 1)
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
expect_caught_up 15 "after start-up"
echo "  $shown_rows draws up to $shown_issue; the plan box is what k3plan prints"

wait_for_fresh_draw
read_state
before_issue=$shown_issue
echo "stall k3drawd (SIGSTOP) for $stall_s s after the draw $before_issue, reading the window once a second"
kill -STOP "$service_pid"
stalled=$(seconds)
start_probe "$stall_s" "$out/probe-running.log"
# Past the next draw time, so that the polls hang on the stalled service.
sleep $((draw_every_s + 5))
plans=$(plan_box_text)
ui_within 30 click "$caption" --caption "$other_planner" || fail "cannot click $other_planner during the stall"
expect_plan_box_change "$plans" "choosing $other_planner"
plans=$(plan_box_text)
ui_within 30 click "$caption" --caption "$other_formula" || fail "cannot click $other_formula during the stall"
expect_plan_box_change "$plans" "ticking $other_formula"
echo "  planner and formula clicks changed the plan box $(elapsed_since "$stalled") s into the stall"
# Back to what k3plan is asked for.
ui_within 30 click "$caption" --caption "$other_formula" || fail "cannot click $other_formula"
ui_within 30 click "$caption" --caption "$planner" || fail "cannot click $planner"
countdown=$(ui_within 30 text "$caption" "$countdown_label" --timeout 1) || fail "cannot read the countdown"
[[ $countdown == '正在重新连接……' || $countdown == '正在开奖……' ]] ||
  fail "the countdown shows \"$countdown\" with the service stalled past the draw time"
end_probe "during the stall" "$out/probe-running.log"
no_message_box "during the stall"
screenshot stalled
read_state
[[ $shown_issue == "$before_issue" ]] || fail "the window shows $shown_issue, which the stalled service cannot have given"
kill -CONT "$service_pid"
resumed=$(seconds)
echo "continue k3drawd"
expect_caught_up $((draw_every_s + 2 * one_poll_s + 5)) "after the stall"
echo "  caught up $(elapsed_since "$resumed") s after the stall: $shown_rows draws up to $shown_issue, no hole," \
  "the plan box is what k3plan prints"
no_message_box "after the stall"

echo "stall k3drawd again and close the window while a poll hangs"
wait_for_fresh_draw
kill -STOP "$service_pid"
sleep $((draw_every_s + 5))
countdown=$(ui_within 30 text "$caption" "$countdown_label" --timeout 1) || fail "cannot read the countdown"
[[ $countdown == '正在重新连接……' || $countdown == '正在开奖……' ]] ||
  fail "the countdown shows \"$countdown\" with the service stalled past the draw time"
ui_within 30 close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit_within "$close_limit_s" "the close during the stall" "$out/running.log"
kill -CONT "$service_pid"

# --- the start-up ------------------------------------------------------------------------------

echo "stall k3drawd, then start the program"
kill -STOP "$service_pid"
mkdir -p "$out/start-up"
start_program_in "$out/start-up" "$out/start-up.log"
ui wait-window "$caption" --timeout-ms $((start_timeout_s * 1000)) >/dev/null || fail "no splash window"
start_probe 10 "$out/probe-start-up.log"
end_probe "while the init call hangs" "$out/probe-start-up.log"
screenshot splash-stalled
ui_within 30 close "$caption" >/dev/null || fail "could not close the splash window"
wait_for_exit_within "$close_limit_s" "closing the splash window during the init call" "$out/start-up.log"
kill -CONT "$service_pid"
echo "PASS"
