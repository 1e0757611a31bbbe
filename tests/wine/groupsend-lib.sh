# What the group-send end-to-end scripts share: the stand-in chat windows (chatfixture) and
# their logs, the message the program must send (checked with k3plan), the draws shown, and
# finding room between two draws.  Sourced after e2e-lib.sh; the functions read the script's
# variables named beside them ($caption, $history_list, $countdown_label, $planner, $periods,
# $formulas, $closing_words, $draw_every_s, $phase_room_s, $tmp, $logs, $chatfixture,
# $user_clipboard, $k3plan, and the array $windows of "key|class|title" entries).
# shellcheck shell=bash disable=SC2154 # the variables are the sourcing script's

declare -A title_of fixture_pid mark

# A Linux path as Wine's Windows programs name it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# escape_file FILE: the file's bytes as the chat windows log a text: one line, with \\, \r, \n,
# \t and \xHH for the other control characters.
escape_file() {
  perl -0777 -ne 's/\\/\\\\/g; s/\r/\\r/g; s/\n/\\n/g; s/\t/\\t/g; s/([\x00-\x1f\x7f])/sprintf("\\x%02X", ord $1)/ge; print' "$1"
}

# shown_draws: the history list as of now; sets top_issue and shown_rows.
shown_draws() {
  ui rows "$caption" "$history_list" >"$tmp/rows.shown" || fail "cannot read the history list"
  top_issue=$(head -n 1 "$tmp/rows.shown" | cut -f 1)
  shown_rows=$(wc -l <"$tmp/rows.shown")
}

# expected_message ISSUE FILE: the message the program sends once the draw ISSUE is its newest:
# the plans of the chosen formulas as k3plan prints them for the draws the history list holds,
# the issue line of that draw and the closing words.  The history list must show exactly the
# service's draws up to ISSUE.  The chosen formulas' plans stay far below the length at which
# the program cuts a message into pieces, so it is one piece.
expected_message() {
  local issue=$1 file=$2 args=() formula
  shown_draws
  [[ $top_issue == "$issue" ]] || fail "the history list shows $top_issue on top, but the message is for $issue"
  draws_ending_at "$issue" "$shown_rows" || fail "the service has no $shown_rows draws up to $issue"
  if ! cmp -s "$tmp/rows.expected" "$tmp/rows.shown"; then
    diff -u "$tmp/rows.expected" "$tmp/rows.shown" >&2 || true
    fail "the history list (+) differs from the service's draws (-)"
  fi
  for formula in "${formulas[@]}"; do args+=(--formula "$formula"); done
  "$k3plan" --planner "$planner" --periods "$periods" "${args[@]}" --draws "$tmp/draws.txt" >"$file" ||
    fail "k3plan failed"
  printf '第【%s-%s】期 开奖号码【%s,%s,%s】\r\n%s' "$(draw_field "$issue" 1)" "$issue" "$(draw_field "$issue" 4)" \
    "$(draw_field "$issue" 5)" "$(draw_field "$issue" 6)" "$closing_words" >>"$file"
}

# room_before_draw: returns once the next draw is at least phase_room_s away and no delivery
# runs, so what a phase does lands between two draws (waiting for the coming draw, and its
# delivery, when it is nearer).
room_before_draw() {
  local deadline text left
  deadline=$(deadline_in $((draw_every_s * 3)))
  for (( ; ; )); do
    text=$(ui text "$caption" "$countdown_label") || fail "cannot read the countdown"
    if left=$(countdown_seconds "$text") && ((left >= phase_room_s && left <= draw_every_s)); then
      # A question the program must answer itself: it is idle, so a delivery that began with
      # the last draw is over.
      shown_draws
      return 0
    fi
    before_deadline "$deadline" || fail "the countdown shows \"$text\", no room between draws"
    sleep 1
  done
}

# show_chat_logs: the last lines of every chat window's log ($logs), for failure messages.
show_chat_logs() {
  local log
  for log in "$logs"/*.log; do
    [[ -e $log ]] || continue
    echo "--- $(basename "$log") (last lines):" >&2
    tail -n 12 "$log" | sed 's/^/    | /' >&2
  done
}

log_of() { echo "$logs/$1.log"; }
lines_of() { wc -l <"$(log_of "$1")"; }

# mark_logs: remembers how far every chat window's log has come.
mark_logs() {
  local entry key
  for entry in "${windows[@]}"; do
    key=${entry%%|*}
    [[ -e $(log_of "$key") ]] && mark[$key]=$(lines_of "$key")
  done
  return 0
}

# new_lines KEY: what the window logged since mark_logs.
new_lines() { tail -n +$((${mark[$1]} + 1)) "$(log_of "$1")"; }

# wait_for_lines TIMEOUT KEY...: until each window has logged one whole delivery (5 lines) since
# mark_logs; then a moment for any stray line to come.
wait_for_lines() {
  local timeout=$1 deadline key
  shift
  deadline=$(deadline_in "$timeout")
  for key in "$@"; do
    until (($(lines_of "$key") >= ${mark[$key]} + 5)); do
      before_deadline "$deadline" || fail "${title_of[$key]} has not received a whole delivery within $timeout s"
      sleep 0.3
    done
  done
  sleep 1
}

# expect_silent KEY...: these windows logged nothing since mark_logs: no paste, no key.
expect_silent() {
  local key
  for key in "$@"; do
    [[ -z $(new_lines "$key") ]] || {
      new_lines "$key" | sed 's/^/    | /' >&2
      fail "${title_of[$key]} got keys or a paste it was not meant to get"
    }
  done
}

# expect_delivery KEY LINE1 LINE2: the window's next five lines since mark_logs are one
# delivery: the paste (LINE1), its sending (LINE2) and the keys that empty the box.  The mark
# moves past them.
expect_delivery() {
  local key=$1
  printf '%s\n' "$2" "$3" 'key Enter' 'key Ctrl+A' 'key Backspace' >"$tmp/delivery.expected"
  # sed reads to the end: head would leave a long line's writer to die of SIGPIPE under pipefail.
  new_lines "$key" | sed -n 1,5p >"$tmp/delivery.shown"
  if ! cmp -s "$tmp/delivery.expected" "$tmp/delivery.shown"; then
    diff -u "$tmp/delivery.expected" "$tmp/delivery.shown" >&2 || true
    fail "${title_of[$key]} logged (+) other than one delivery of the message (-)"
  fi
  # Counted, not read again: the next draw's delivery may already be under way.
  mark[$key]=$((${mark[$key]} + 5))
}

expect_user_clipboard() {
  local shown
  shown=$(ui clipboard) || fail "the clipboard holds no text after the delivery"
  [[ $shown == "$user_clipboard" ]] || fail "the clipboard holds \"$shown\" after the delivery, not the user's text"
}

# expect_text_deliveries PHASE KEY...: each window got the message of the newest draw as text,
# one paste and one send; sets delivered_issue.
expect_text_deliveries() {
  local phase=$1 pasted escaped key
  shift
  pasted=$(new_lines "$1" | sed -n 1p)
  [[ $pasted == 'paste text '* ]] || fail "${title_of[$1]} logged \"$pasted\", not a pasted text"
  [[ $pasted =~ 第【[0-9]+-([0-9]+)】期 ]] || fail "the delivered message has no issue line: $pasted"
  delivered_issue=${BASH_REMATCH[1]}
  expected_message "$delivered_issue" "$tmp/$phase.message"
  escaped=$(escape_file "$tmp/$phase.message")
  for key in "$@"; do expect_delivery "$key" "paste text $escaped" "send $escaped"; done
  echo "  each got the message of draw $delivered_issue as text: $(($(grep -c $'\r$' "$tmp/$phase.message") + 1)) lines, the plans as k3plan prints them"
}

# start_window KEY CLASS TITLE X Y [OPTION...]: a stand-in chat window logging to log_of KEY.
start_window() {
  local key=$1 class=$2 title=$3 x=$4 y=$5
  shift 5
  title_of[$key]=$title
  : >"$(log_of "$key")"
  mark[$key]=0
  wine "$chatfixture" --class "$class" --title "$title" --log "$(windows_path "$(log_of "$key")")" --at "$x,$y" "$@" \
    >"$logs/$key.out" 2>&1 &
  fixture_pid[$key]=$!
}
