# What the runs of missed draws share: reading the window's state, checking that it caught up
# with the service (no hole, the plan box as k3plan prints it), waiting for a fresh draw and
# looking for message boxes.  Sourced after e2e-lib.sh; the functions read the script's
# variables ($caption, $history_list, $plan_box, $issue_label, $busy_s, $loaded_issue, $planner,
# $formulas, $draw_every_s, $tmp, $k3plan).
# shellcheck shell=bash disable=SC2154 # the variables are the sourcing script's

# read_state: the history list, the plan box and the issue label of one moment (the list's top
# row is written last when a draw arrives).  Sets shown_issue and shown_rows.
read_state() {
  local label top
  for _ in $(seq 20); do
    ui rows "$caption" "$history_list" --timeout "$busy_s" >"$tmp/rows.shown" || fail "cannot read the history list"
    ui text "$caption" "$plan_box" --timeout "$busy_s" >"$tmp/plan.shown" || fail "cannot read the plan box"
    truncate -s -1 "$tmp/plan.shown"
    label=$(ui text "$caption" "$issue_label" --timeout "$busy_s") || fail "cannot read the issue label"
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

# caught_up: the history list holds every draw the service stored since the start-up's 50,
# without a hole, and the plan box is what k3plan prints for them.  Leaves why not in $why.
caught_up() {
  local since args=() formula
  read_state
  export_draws || fail "k3drawd export failed"
  since=$(draws_after "$loaded_issue")
  [[ $since -ge 0 ]] || fail "the service no longer has the draw $loaded_issue"
  if [[ $(draws_after "$shown_issue") -ne 0 ]]; then
    why="the window shows $shown_issue, the service has $(draws_after "$shown_issue") newer draws"
    return 1
  fi
  if [[ $shown_rows -ne $((50 + since)) ]]; then
    why="the history list has $shown_rows rows, expected $((50 + since)) (50 up to $loaded_issue and $since since)"
    return 1
  fi
  draws_ending_at "$shown_issue" "$shown_rows" || fail "the service has no $shown_rows draws up to $shown_issue"
  if ! cmp -s "$tmp/rows.expected" "$tmp/rows.shown"; then
    why="the history list differs from the service's draws: $(diff "$tmp/rows.expected" "$tmp/rows.shown" | head -n 6 | tr '\n' ' ')"
    return 1
  fi
  for formula in "${formulas[@]}"; do args+=(--formula "$formula"); done
  "$k3plan" --planner "$planner" --periods 3 "${args[@]}" --draws "$tmp/draws.txt" >"$tmp/plan.expected" ||
    fail "k3plan failed on the service's export"
  if ! cmp -s "$tmp/plan.expected" "$tmp/plan.shown"; then
    why="the plan box is not what k3plan prints over $shown_rows draws up to $shown_issue"
    return 1
  fi
}

# expect_caught_up SECONDS WHAT
expect_caught_up() {
  local deadline
  deadline=$(deadline_in "$1")
  until caught_up; do
    if ! before_deadline "$deadline"; then
      echo "--- k3plan:" >&2
      show_text "$tmp/plan.expected" 2>/dev/null || true
      echo "--- the plan box:" >&2
      show_text "$tmp/plan.shown"
      fail "$2: $why"
    fi
    sleep 0.5
  done
}

# wait_for_fresh_draw: returns right after the window showed a new draw, so that an outage
# begun now spans whole draw intervals.
wait_for_fresh_draw() {
  local before
  before=$(ui text "$caption" "$issue_label") || fail "cannot read the issue label"
  deadline=$(deadline_in $((draw_every_s * 2 + 10)))
  until [[ $(ui text "$caption" "$issue_label") != "$before" ]]; do
    before_deadline "$deadline" || fail "no new draw showed within $((draw_every_s * 2 + 10)) s"
    sleep 0.3
  done
}

# no_message_box WHEN
no_message_box() {
  ui list >"$tmp/windows" || fail "cannot list the windows"
  if grep -q $'\t#32770\t' "$tmp/windows"; then
    cat "$tmp/windows" >&2
    fail "a message box is shown $1"
  fi
}
