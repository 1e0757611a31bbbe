# What the end-to-end scripts share: time and deadlines, the service's port, screenshots, the
# UI driver, starting k3drawd and the program, the draws stored by k3drawd, the countdown text,
# the program's exit, failing and cleaning up.  Sourced after wine-env.sh; the functions read the script's variables named
# beside them.
# shellcheck shell=bash disable=SC2154 # the variables are the sourcing script's

# ui ARGS...: the UI driver ($uidriver) under Wine.  The driver says why whenever it fails; a
# failure without a word (seen once under Wine, with the program idle) means the driver did not
# run to its end, so it is started once more and the miss is said on stderr.
ui() { ui_within 0 "$@"; }

# ui_within SECONDS ARGS...: the same, each start of the driver ended after SECONDS (0: never).
ui_within() {
  local limit=$1 code=0 said
  shift
  said=$(mktemp)
  driver_within "$limit" "$@" 2>"$said" || code=$?
  cat "$said" >&2
  if ((code != 0)) && [[ ! -s $said ]]; then
    echo "ui: the driver ended with code $code and no word on \"$1\": running it again" >&2
    code=0
    driver_within "$limit" "$@" || code=$?
  fi
  rm -f "$said"
  return "$code"
}

# No `timeout` without a limit: it leads a process group of its own, and its end would hang up
# a service the script holds stopped.
driver_within() {
  local limit=$1
  shift
  if ((limit == 0)); then
    wine "$uidriver" "$@"
  else
    timeout "$limit" wine "$uidriver" "$@"
  fi
}

seconds() { date +%s.%N; }
elapsed_since() { awk -v start="$1" -v now="$(seconds)" 'BEGIN { printf "%.1f", now - start }'; }
before_deadline() { awk -v deadline="$1" -v now="$(seconds)" 'BEGIN { exit !(now < deadline) }'; }
deadline_in() { awk -v now="$(seconds)" -v span="$1" 'BEGIN { printf "%.3f", now + span }'; }

# listening PORT: something accepts connections on the loopback port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# expect_ports_free PORT...: nothing listens yet on these loopback ports.
expect_ports_free() {
  local each_port
  for each_port in "$@"; do
    ! listening "$each_port" || fail "something already listens on 127.0.0.1:$each_port (is scripts/run.sh running?)"
  done
}

# wait_listening PID ENDED-MESSAGE SILENT-MESSAGE PORT...: the server PID accepts connections
# on every PORT within 10 s; fails with ENDED-MESSAGE when it ends first, SILENT-MESSAGE when
# the time runs out.
wait_listening() {
  local server_pid=$1 ended=$2 silent=$3 each_port all
  shift 3
  for _ in $(seq 200); do
    all=yes
    for each_port in "$@"; do listening "$each_port" || { all=''; break; }; done
    [[ -z $all ]] || return 0
    kill -0 "$server_pid" 2>/dev/null || fail "$ended"
    sleep 0.05
  done
  fail "$silent"
}

# screenshot NAME: the whole display as $out/NAME.png.
screenshot() {
  import -window root "$out/$1.png" || fail "could not take the screenshot $1.png"
  echo "  screenshot $out/$1.png"
}

# --- the service's draws ($k3drawd, its database $db and log $service_log, a folder $tmp) ---

export_draws() { TZ=Asia/Shanghai "$k3drawd" export --db "$db" >"$tmp/export.csv" 2>>"$service_log"; }

# start_draw_service PORT SEED: k3drawd serving $db on the loopback PORT with a simulated draw
# every $draw_every_s s from SEED, its output added to $service_log; sets service_pid.
start_draw_service() {
  TZ=Asia/Shanghai "$k3drawd" serve --listen "127.0.0.1:$1" --db "$db" --seed "$2" \
    --draw-every "$draw_every_s" --threads 2 >>"$service_log" 2>&1 &
  service_pid=$!
  wait_listening "$service_pid" "k3drawd ended before it listened" "k3drawd does not answer on port $1 within 10 s" "$1"
}

# draws_ending_at ISSUE COUNT: from the service's draws, the COUNT draws up to and including
# the latest one with ISSUE, newest first, as the history list shows them ($tmp/rows.expected)
# and as k3plan reads them ($tmp/draws.txt).  False when the service has no such run.
draws_ending_at() {
  export_draws || fail "k3drawd export failed"
  awk -F, -v issue="$1" -v count="$2" -v rows="$tmp/rows.expected" -v draws="$tmp/draws.txt" '
    NR > 1 { line[++n] = $0; if ($2 == issue) last = n }
    END {
      if (!last || last - count + 1 < 1) exit 1
      printf "" >rows; printf "" >draws
      for (i = last; i > last - count; i--) {
        split(line[i], f, ",")
        printf "%s\t%s,%s,%s\n", f[2], f[4], f[5], f[6] >>rows
        printf "%s|+|%s|+|%s|+|%s,%s,%s|+|%d\n", f[1], f[2], f[3], f[4], f[5], f[6], f[4] + f[5] + f[6] >>draws
      }
    }' "$tmp/export.csv"
}

# draw_field ISSUE COLUMN: a field of the latest stored draw with ISSUE.
draw_field() { awk -F, -v issue="$1" -v column="$2" 'NR > 1 && $2 == issue { value = $column } END { print value }' "$tmp/export.csv"; }

# draws_after ISSUE: how many stored draws are newer than the latest one with ISSUE.
draws_after() { awk -F, -v issue="$1" 'NR > 1 { n++; if ($2 == issue) at = n } END { print (at ? n - at : -1) }' "$tmp/export.csv"; }

# countdown_seconds TEXT: MM：SS (full-width colon) as seconds; false for any other text.
countdown_seconds() {
  [[ $1 =~ ^([0-9]{2})：([0-9]{2})$ ]] || return 1
  echo $((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
}

# --- the program ($program, its main window $caption) ---------------------------------------

# start_program_in FOLDER LOG: the program started in FOLDER, its output in LOG; sets program_pid.
start_program_in() {
  (cd "$1" && exec wine "$program" >"$2" 2>&1) &
  program_pid=$!
}

# wait_until_loaded STARTED [DEADLINE]: the main window opens within $start_timeout_s and has
# loaded once its countdown ($countdown_label) runs, as the timer starts after the draws are
# in: by DEADLINE, or $start_timeout_s after the window opened.  Says how long after STARTED.
wait_until_loaded() {
  local since=$1 deadline=${2:-} countdown=''
  ui wait-window "$caption" --timeout-ms $((start_timeout_s * 1000)) >/dev/null ||
    fail "no main window within $start_timeout_s s"
  [[ -n $deadline ]] || deadline=$(deadline_in "$start_timeout_s")
  until countdown_seconds "$countdown" >/dev/null; do
    before_deadline "$deadline" || fail "the countdown shows \"$countdown\" $start_timeout_s s after the start"
    sleep 0.2
    countdown=$(ui text "$caption" "$countdown_label" 2>/dev/null) || true
  done
  echo "  loaded $(elapsed_since "$since") s after the start"
}

# wait_for_exit WHAT LOG: the program this script started ($program_pid) ends with exit code 0
# within $exit_timeout_s; its output LOG is shown when it does not.
wait_for_exit() {
  local started deadline code
  started=$(seconds)
  deadline=$(deadline_in "$exit_timeout_s")
  while kill -0 "$program_pid" 2>/dev/null; do
    before_deadline "$deadline" || fail "the program still runs $exit_timeout_s s after $1"
    sleep 0.1
  done
  code=0
  wait "$program_pid" || code=$?
  program_pid=
  [[ $code -eq 0 ]] || { cat "$2" >&2; fail "exit code $code after $1, expected 0"; }
  echo "  the program ended with exit code 0, $(elapsed_since "$started") s after $1"
}

# --- failing and cleaning up -----------------------------------------------------------------

# report_failure MESSAGE: the failure, a screenshot of the display ($out/failure.png) and the
# top-level windows, as every script's `fail` starts.
report_failure() {
  echo "FAIL: $*" >&2
  if [[ -n ${DISPLAY:-} && -d $out ]]; then
    import -window root "$out/failure.png" 2>/dev/null && echo "screenshot $out/failure.png" >&2
  fi
  echo "--- top-level windows:" >&2
  wine "$uidriver" list --include-hidden >&2 2>/dev/null || true
}

# show_text FILE: a text with its line ends visible, for failure messages.
show_text() { sed 's/\r$/␍/' "$1" | sed 's/^/    | /' >&2; }

# show_log_tail TITLE LINES LOG...: the last LINES of the logs under TITLE, for failure messages.
show_log_tail() {
  echo "--- $1 (last lines):" >&2
  tail -n "$2" "${@:3}" >&2 2>/dev/null || true
}

# stop_service: ends k3drawd ($service_pid) when it was started.
stop_service() {
  [[ -n $service_pid ]] || return 0
  # A stopped service would not see the signal that ends it.
  kill -CONT "$service_pid" 2>/dev/null || true
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}

# end_wine [PID...]: ends this prefix's Wine processes (another build tree's Wine goes on
# undisturbed), reaps the given ones and stops the virtual display ($xvfb_pid) if ours.
end_wine() {
  wineserver -k 2>/dev/null || true
  local pid
  for pid in "$@"; do
    if [[ -n $pid ]]; then wait "$pid" 2>/dev/null || true; fi
  done
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
