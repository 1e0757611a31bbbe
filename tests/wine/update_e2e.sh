#!/usr/bin/env bash
# The update end to end under Wine: the real program against a real k3drawd that announces a
# greater version and serves a second build of the program (same sources, another version
# text), signed by the publisher with k3sign.  OK in the offer starts the updater, which checks
# the signature, replaces the program by the download and starts it; the new program is the
# new build, as the same announcement no longer makes it offer.  The program updated has been
# renamed as a copy is: the update replaces that file.  A release signed with another key, as
# anyone who answers in the service's place can serve, and one without its signature are
# refused, the program kept as it was.  Cancel ends the program and leaves its folder as it
# was.  A start removes a leftover updater beside the program, in the updated folder and in a
# fresh one.  The program started by the updater is no child of this script: its end is
# checked, not its exit code.
#
#   update_e2e.sh PROGRAM.exe NEXT-PROGRAM.exe NEXT-VERSION UIDRIVER.exe K3DRAWD K3SIGN SIGNING-KEY WINEPREFIX OUTPUT-DIR
#
# NEXT-PROGRAM.exe is the build whose version text is NEXT-VERSION.  K3DRAWD and K3SIGN are
# native (Linux) programs, which the Windows build tree does not build; SIGNING-KEY is the
# private key whose public half the program was built with ("" when the build trusts another
# key).  Without any of them the test is skipped with exit code 77.  The service listens on the program's two addresses,
# 127.0.0.1:19300 and 127.0.0.1:19200.  Uses $DISPLAY when set, otherwise its own Xvfb.
# Leaves the runs' folders, logs and screenshots in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 9 ]]; then
  echo "usage: $0 PROGRAM.exe NEXT-PROGRAM.exe NEXT-VERSION UIDRIVER.exe K3DRAWD K3SIGN SIGNING-KEY WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
# Absolute paths: the runs change folders, and Wine refuses a relative WINEPREFIX.
program=$(realpath -m "$1") next_program=$(realpath -m "$2") next_version=$3
uidriver=$(realpath -m "$4") k3drawd=$(realpath -m "$5") k3sign=$(realpath -m "$6") signing_key=$7
prefix=$(realpath -m "$8") out=$(realpath -m "$9")
for native in "$k3drawd" "$k3sign"; do
  if [[ ! -x $native ]]; then
    echo "SKIP: no native $(basename "$native") at $native: build the native tree first (scripts/build.sh native)," \
      "or point K3_NATIVE_BIN_DIR at the folder that holds k3drawd" >&2
    exit $skipped
  fi
done
if [[ -z $signing_key ]]; then
  echo "SKIP: this build trusts another release key than the tests' (K3_RELEASE_PUBLIC_KEY)" >&2
  exit $skipped
fi
for file in "$program" "$next_program" "$uidriver"; do
  [[ -f $file ]] || { echo "FAIL: no $file" >&2; exit 1; }
done
if cmp -s "$program" "$next_program"; then
  echo "FAIL: the two builds of the program are the same file: the second one would prove nothing" >&2
  exit 1
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$here/e2e-lib.sh"
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; the loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly short_name='曜衡江苏快3全能版'
readonly exe_name='曜衡江苏快3计划全能版.exe'
# What Windows names a copy of the program; its blank must reach the updater too.
readonly copy_name='曜衡江苏快3计划全能版 - 副本.exe'
readonly updater_name='更新器.exe'
readonly updater_caption="软件更新 $short_name"
readonly current_version='1.46'
readonly prompt=$'曜衡江苏快3全能版已经更新至'"$next_version"$'\r\n点击确定立即更新'
readonly countdown_label='透明标签_开奖时间'
readonly ports=(19300 19200)
readonly start_timeout_s=90 # a cold wineserver, the connection, the load of the draws
readonly update_timeout_s=60
readonly exit_timeout_s=20
# Other build trees' end-to-end tests use the same two ports; one of them may still run.
readonly ports_timeout_s=180

service_pid='' program_pid='' watcher_pid='' xvfb_pid=''
cleanup() {
  stop_service
  end_wine "$program_pid" "$watcher_pid"
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  echo "--- programs of the prefix:" >&2
  prefix_programs >&2 || true
  show_log_tail 'k3drawd log' 20 "$out/service.log"
  exit 1
}

# prefix_programs: "PID COMMAND" of every Windows program of this prefix but Wine's own
# services.  The program started by the updater is no child of this script: it is found here.
prefix_programs() {
  local dir args
  for dir in /proc/[0-9]*; do
    # Wine's loader runs every Windows program; wineserver is Wine's own.
    [[ $(readlink "$dir/exe" 2>/dev/null) == */wine64* ]] || continue
    grep -qzxF "WINEPREFIX=$prefix" "$dir/environ" 2>/dev/null || continue
    args=$({ tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null) || continue
    case $args in
      '' | "C:\\windows\\system32\\"* | "C:\\windows\\syswow64\\"*) continue ;;
    esac
    printf '%s %s\n' "${dir#/proc/}" "${args%"${args##*[! ]}"}"
  done
}

# expect_no_programs WHAT: no program of the prefix runs any more (within the exit time-out).
expect_no_programs() {
  local deadline
  deadline=$(deadline_in "$exit_timeout_s")
  while [[ -n $(prefix_programs) ]]; do
    before_deadline "$deadline" || fail "programs still run $exit_timeout_s s after $1"
    sleep 0.2
  done
}

# start_service VERSION [RELEASE-FILE]: k3drawd on the program's two addresses announcing
# VERSION, with the release file as its update download.  A draw an hour keeps the draws
# still while a run looks at them.
start_service() {
  local args=(--announce-version "$1")
  [[ $# -lt 2 ]] || args+=(--release "$2")
  if [[ -n $service_pid ]]; then
    kill "$service_pid"
    wait "$service_pid" || fail "k3drawd did not end cleanly"
    service_pid=
  fi
  local deadline port
  deadline=$(deadline_in "$ports_timeout_s")
  for port in "${ports[@]}"; do
    while listening "$port"; do
      before_deadline "$deadline" ||
        fail "something else listens on 127.0.0.1:$port for $ports_timeout_s s (is scripts/run.sh running?)"
      sleep 1
    done
  done
  TZ=Asia/Shanghai "$k3drawd" serve --listen "127.0.0.1:${ports[0]}" --listen "127.0.0.1:${ports[1]}" \
    --db "$out/draws.db" --seed 1401 --draw-every 3600 --threads 2 "${args[@]}" >>"$out/service.log" 2>&1 &
  service_pid=$!
  wait_listening "$service_pid" "k3drawd ended before it listened" \
    "k3drawd does not answer on ports ${ports[*]} within 10 s" "${ports[@]}"
}

# new_run NAME [FILE-NAME]: a folder with a copy of the program, as a user installs it, under
# its own name or FILE-NAME; sets run and run_exe.
new_run() {
  run="$out/$1"
  run_exe=${2:-$exe_name}
  mkdir -p "$run"
  cp "$program" "$run/$run_exe"
}

# start_program: the program in $run, started there as a user starts it; sets program_pid.
start_program() {
  (cd "$run" && exec wine "./$run_exe" >>"$run/program.log" 2>&1) &
  program_pid=$!
}

# wait_for_offer: the update offer of the program, with the exact prompt, and nothing else of
# the program shown behind it.
wait_for_offer() {
  local message
  message=$(ui message-box --caption "$short_name" --timeout "$start_timeout_s") ||
    fail "no update offer within $start_timeout_s s"
  if [[ $message != "$prompt" ]]; then
    printf '%s' "$message" | od -c | head -5 >&2
    fail "the offer says \"$message\", expected \"$prompt\""
  fi
  ui list >"$out/windows" || fail "cannot list the windows"
  ! grep -q $'\tK3TopLevelWindow\t' "$out/windows" || fail "a window of the program is shown beside the offer"
}

# wait_for_main_window: the program's main window has loaded: its countdown runs.
wait_for_main_window() {
  local deadline countdown=''
  deadline=$(deadline_in "$start_timeout_s")
  until [[ $countdown =~ ^[0-9]{2}：[0-9]{2}$ ]]; do
    before_deadline "$deadline" || fail "no loaded main window within $start_timeout_s s (countdown \"$countdown\")"
    if ui message-box --caption "$short_name" --timeout 0 >"$out/message" 2>/dev/null; then
      fail "the program shows \"$(cat "$out/message")\" instead of its main window"
    fi
    sleep 0.3
    countdown=$(ui text "$short_name" "$countdown_label" 2>/dev/null) || true
  done
}

# files_of DIR: the names of the files in DIR but the logs of this script, sorted, one a line.
files_of() { find "$1" -mindepth 1 -maxdepth 1 ! -name program.log -printf '%f\n' | sort; }

k3_use_display || fail "Xvfb did not start"

rm -rf "$out"
mkdir -p "$out/release"
k3_prepare_prefix
: >"$out/service.log"
# The service offers the new build under the program's own name, signed as the publisher does.
cp "$next_program" "$out/release/$exe_name"
"$k3sign" sign --key "$signing_key" --version "$next_version" "$out/release/$exe_name" >/dev/null ||
  fail "k3sign could not sign the release"
expect_no_programs "the start of the test (a program of an earlier run?)"

echo "OK in the offer: the updater replaces the program, renamed \"$copy_name\", by version $next_version and starts it"
start_service "$next_version" "$out/release/$exe_name"
new_run update "$copy_name"
started=$(seconds)
start_program
wait_for_offer
echo "  after $(elapsed_since "$started") s: ${prompt//$'\r\n'/ ⏎ }"
screenshot offer
# The updater's window lives about as long as a loopback download: watch for it from now on.
(exec wine "$uidriver" wait-window "$updater_caption" --timeout-ms $((update_timeout_s * 1000)) \
  >"$out/updater-window" 2>&1) &
watcher_pid=$!
sleep 1
ui message-box --caption "$short_name" --press ok --timeout 5 >/dev/null || fail "could not press OK"
wait_for_exit "OK" "$run/program.log"
code=0
wait "$watcher_pid" || code=$?
watcher_pid=
[[ $code -eq 0 ]] || fail "no updater window \"$updater_caption\" within $update_timeout_s s"
# A paused service holds the download, long enough for a look at the updater; its time-outs
# are seconds long.
kill -STOP "$service_pid"
sleep 1
screenshot updater
kill -CONT "$service_pid"
echo "  the updater window appeared"

deadline=$(deadline_in "$update_timeout_s")
until cmp -s "$next_program" "$run/$run_exe"; do
  before_deadline "$deadline" || fail "the program in $run was not replaced by the new build within $update_timeout_s s"
  sleep 0.2
done
echo "  the program file is now the new build, byte for byte"
wait_for_main_window
echo "  the new program has loaded with the service still announcing $next_version: it is the new build"
screenshot updated
# The updater ends shortly after it started the new program, which runs from the run folder.
started_as=$(wine winepath -w "$run/$run_exe" 2>/dev/null | tr -d '\r')
deadline=$(deadline_in "$exit_timeout_s")
until programs=$(prefix_programs) && [[ $(grep -c . <<<"$programs") -eq 1 && ${programs#* } == "$started_as" ]]; do
  before_deadline "$deadline" || fail "expected the new program alone to run, found: $programs"
  sleep 0.2
done
leftovers=$(files_of "$run" | grep -vxF -e "$run_exe" -e "$updater_name" -e '配置.ini' || true)
[[ -z $leftovers ]] || fail "the update left files in $run: $leftovers"
if [[ -e "$run/$updater_name" ]]; then
  echo "  ($updater_name is still there: the updater had not ended when the new program started)"
else
  echo "  ($updater_name is gone: the new program removed it at its start)"
fi
ui close "$short_name" >/dev/null || fail "could not close the new program's main window"
expect_no_programs "the close of the new program"
echo "  the new program ended after its close"

# refused_update NAME: an offer accepted in a new run NAME whose download the updater refuses
# with the message of the second argument; the program stays as it was, nothing is left
# beside it but the updater, and nothing runs.
refused_update() {
  new_run "$1"
  start_program
  wait_for_offer
  ui message-box --caption "$short_name" --press ok --timeout 5 >/dev/null || fail "could not press OK"
  wait_for_exit "OK" "$run/program.log"
  local message
  message=$(ui message-box --caption "$updater_caption" --timeout "$update_timeout_s") ||
    fail "$1: no message of the updater within $update_timeout_s s"
  message=$(printf '%s\n' "$message" | head -1 | tr -d '\r')
  [[ $message == "$2" ]] || fail "$1: the updater says \"$message\", expected \"$2\""
  screenshot "$1"
  ui message-box --caption "$updater_caption" --press ok --timeout 5 >/dev/null || fail "could not press OK"
  expect_no_programs "the updater's message"
  cmp -s "$program" "$run/$run_exe" || fail "$1: the program in $run was changed"
  local leftovers
  leftovers=$(files_of "$run" | grep -vxF -e "$run_exe" -e "$updater_name" || true)
  [[ -z $leftovers ]] || fail "$1: the refused update left files in $run: $leftovers"
}

echo "a release signed with another key, as anyone in the service's place can serve it, is refused"
"$k3sign" keygen "$out/stranger.pem" "$out/stranger.pub" >/dev/null || fail "k3sign keygen failed"
"$k3sign" sign --key "$out/stranger.pem" --version "$next_version" "$out/release/$exe_name" >/dev/null ||
  fail "k3sign could not sign with the stranger's key"
start_service "$next_version" "$out/release/$exe_name"
refused_update forged "更新失败!新版本的签名无效，文件可能被篡改！原程序未改动"
echo "  refused, the program unchanged"

echo "a release without its signature is refused"
# The service checks the signature at its start; it goes afterwards.
rm "$out/release/$exe_name.sig"
refused_update unsigned "更新失败!无法获取新版本的签名，未经签名的程序不会安装！原程序未改动"
echo "  refused, the program unchanged"

echo "Cancel in the offer: the program ends and its folder stays as it was"
new_run cancel
start_program
wait_for_offer
ui message-box --caption "$short_name" --press cancel --timeout 5 >/dev/null || fail "could not press Cancel"
wait_for_exit "Cancel" "$run/program.log"
expect_no_programs "Cancel"
cmp -s "$program" "$run/$run_exe" || fail "the program in $run was changed"
[[ $(files_of "$run") == "$exe_name" ]] || fail "Cancel left files beside the program: $(files_of "$run" | tr '\n' ' ')"
echo "  no $updater_name written, the program unchanged, nothing started"

echo "the next start removes a leftover $updater_name"
start_service "$current_version"
# The folder of the update, as the user starts the new program again, and a fresh one.  The
# first start after the update may find the updater still running and its file locked, so it
# may have left the file; if not, a stand-in takes its place.
new_run fresh
for run in "$out/update" "$out/fresh"; do
  run_exe=$(cd "$run" && ls -- *.exe | grep -vxF "$updater_name")
  [[ -e "$run/$updater_name" ]] || printf 'a leftover updater' >"$run/$updater_name"
  start_program
  wait_for_main_window
  [[ ! -e "$run/$updater_name" ]] || fail "$updater_name is still beside the program in $run after its start"
  echo "  $(basename "$run"): gone once the main window had loaded"
  screenshot "next-start-$(basename "$run")"
  ui close "$short_name" >/dev/null || fail "could not close the main window"
  wait_for_exit "the close" "$run/program.log"
  expect_no_programs "the close"
done

echo "PASS"
