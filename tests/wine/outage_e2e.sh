#!/usr/bin/env bash
# Draws missed for three draw intervals, end to end under Wine with a real k3drawd (a draw
# every 20 s), in one of two ways:
#   sleep    the program's process is stopped (SIGSTOP, as a sleeping computer) and continued;
#            within one poll its history has no hole and its plan box is what k3plan prints
#            for the service's own export.
#   service  k3drawd is stopped while the program runs, and the draws go on without it (a
#            stand-in k3drawd on another port keeps the timetable on the same database, as the
#            lottery does while the program cannot reach the service); the window answers
#            throughout, the countdown says it is reconnecting, no message box shows; when
#            k3drawd is back on its port, the draws the program missed arrive with the first
#            poll, and the same holds as above.
#
#   outage_e2e.sh sleep|service PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR
#
# K3DRAWD and K3PLAN are native programs of the native build tree; without them the test is
# skipped with exit code 77.  Leaves screenshots and logs in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 7 || ($1 != sleep && $1 != service) ]]; then
  echo "usage: $0 sleep|service PROGRAM.exe UIDRIVER.exe K3DRAWD K3PLAN WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
mode=$1
program=$(realpath -m "$2") uidriver=$(realpath -m "$3") k3drawd=$(realpath -m "$4") k3plan=$(realpath -m "$5")
prefix=$(realpath -m "$6") out=$(realpath -m "$7")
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

readonly caption='曜衡江苏快3全能版'
readonly port=19200
readonly stand_in_port=19201 # the stand-in's, which the program never asks
readonly draw_every_s=20
readonly outage_s=$((3 * draw_every_s + 2))
readonly history_list='超级列表框_历史开奖' plan_box='编辑框_计划' issue_label='透明标签_当前期号'
readonly countdown_label='透明标签_开奖时间'
readonly reconnecting='正在重新连接……'
readonly planner='红马计划'
readonly formulas=(和值大小 个位定3码)
readonly start_timeout_s=90
# One poll: at most 6 s apart once the draw is due, the poll's own exchanges, the reload and
# the replay, on a machine that may be busy.
readonly one_poll_s=15
# A window that has just caught up may not answer at once: Wine calls a window hung that
# handled no message for a while (the stopped process), until it handles one again.
readonly busy_s=10
# How long a read of a window text may retry before the window counts as not answering.
readonly answer_limit_s=3
readonly exit_timeout_s=20

db="$out/draws.db"
service_log="$out/k3drawd.log"
tmp="$out/tmp"
service_pid='' program_pid='' xvfb_pid=''

cleanup() {
  # A stopped program would not end with its prefix.
  if [[ -n $program_pid ]]; then kill -CONT "$program_pid" 2>/dev/null || true; fi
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

expect_ports_free $port $stand_in_port
echo "start k3drawd on 127.0.0.1:$port, a simulated draw every $draw_every_s s"
start_draw_service $port 1401

echo "start the program"
started=$(seconds)
work="$out/work"
mkdir -p "$work"
start_program_in "$work" "$out/program.log"
wait_until_loaded "$started"
read_state
# The start-up loads 50 draws; draws that land while a busy machine is still loading come on top.
[[ $shown_rows -ge 50 ]] || fail "the history list has $shown_rows rows after start-up, expected 50"
loaded_issue=$(sed -n "$((shown_rows - 49))p" "$tmp/rows.shown" | cut -f 1)
for formula in "${formulas[@]}"; do ui click "$caption" --caption "$formula" || fail "cannot click $formula"; done
expect_caught_up 15 "after start-up"
echo "  $shown_rows draws up to $shown_issue; the plan box is what k3plan prints"

wait_for_fresh_draw
read_state
before_issue=$shown_issue
if [[ $mode == sleep ]]; then
  grep -qa "$(basename "$program")" "/proc/$program_pid/cmdline" ||
    fail "process $program_pid is not the program: $(tr '\0' ' ' <"/proc/$program_pid/cmdline")"
  echo "stop the program for $outage_s s (three draw intervals) after the draw $before_issue"
  kill -STOP "$program_pid"
  sleep "$outage_s"
  export_draws || fail "k3drawd export failed"
  missed=$(draws_after "$before_issue")
  [[ $missed -ge 3 ]] || fail "the service made $missed draws while the program slept, expected 3"
  kill -CONT "$program_pid"
  woke=$(seconds)
  echo "  continued; the service made $missed draws meanwhile"
  expect_caught_up "$one_poll_s" "$one_poll_s s after waking"
  echo "  caught up $(elapsed_since "$woke") s after waking: $shown_rows draws up to $shown_issue, no hole," \
    "the plan box is what k3plan prints"
else
  echo "stop k3drawd for $outage_s s (three draw intervals) after the draw $before_issue"
  kill "$service_pid"
  wait "$service_pid" || fail "k3drawd did not end cleanly"
  service_pid=
  stopped=$(seconds)
  # Only one server simulates on a database: the stand-in takes over the timetable.
  echo "  the draws go on: a stand-in k3drawd on 127.0.0.1:$stand_in_port simulates them"
  start_draw_service $stand_in_port 1401
  deadline=$(deadline_in "$outage_s")
  reads=0 slowest=0 seen_reconnecting=
  while before_deadline "$deadline"; do
    asked=$(seconds)
    # The driver gives a window 2 s to answer each message and retries for answer_limit_s; a
    # window that handles no message for 5 s counts as hung and answers nothing.  The time
    # taken includes starting the driver under Wine, so it is reported, not judged.
    text=$(ui_within 60 text "$caption" "$countdown_label" --timeout "$answer_limit_s") ||
      fail "the window did not answer a read of its countdown $(elapsed_since "$stopped") s into the outage"
    took=$(elapsed_since "$asked")
    slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
    reads=$((reads + 1))
    [[ $text == "$reconnecting" ]] && seen_reconnecting=1
    [[ $text == "$reconnecting" || $text == '正在开奖……' ]] || countdown_seconds "$text" >/dev/null ||
      fail "the countdown shows \"$text\" during the outage"
    no_message_box "during the outage"
    sleep 1
  done
  [[ -n $seen_reconnecting ]] || fail "the countdown never said \"$reconnecting\" during the outage"
  screenshot outage
  echo "  the window answered $reads reads in $outage_s s (slowest $slowest s); the countdown said $reconnecting"
  stop_service
  service_pid=
  export_draws || fail "k3drawd export failed"
  missed=$(draws_after "$before_issue")
  [[ $missed -ge 3 ]] || fail "the stand-in made $missed draws during the outage, expected 3"
  read_state
  [[ $shown_issue == "$before_issue" ]] || fail "the window shows $shown_issue, which it cannot have fetched"
  echo "  the service made $missed draws meanwhile; the window still shows $before_issue"
  echo "start k3drawd again on its port, on the same database"
  start_draw_service $port 1401
  restarted=$(seconds)
  # The draws missed are there at once, and the service's own next draw comes one interval
  # later: without them the history would keep a hole of $missed draws however long it waits.
  expect_caught_up $((draw_every_s + one_poll_s + 5)) "after the restart"
  echo "  the $missed draws missed arrived $(elapsed_since "$restarted") s after the restart:" \
    "$shown_rows draws up to $shown_issue, no hole"
  wait_for_fresh_draw
  expect_caught_up "$one_poll_s" "after the first draw since the restart"
  [[ $(ui text "$caption" "$countdown_label") != "$reconnecting" ]] || fail "the countdown still says $reconnecting"
  echo "  caught up $(elapsed_since "$restarted") s after the restart: $shown_rows draws up to $shown_issue," \
    "the plan box is what k3plan prints"
fi
no_message_box "after the outage"
screenshot caught-up

ui close "$caption" >/dev/null || fail "could not close the main window"
wait_for_exit "the close" "$out/program.log"
echo "PASS"
