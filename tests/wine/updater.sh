#!/usr/bin/env bash
# The updater program under Wine, downloading from a real k3drawd on the loopback interface:
# a complete download signed by the publisher replaces the program beside it and starts the
# new one; a download that is not a program, one signed by someone else, one without its
# signature, one that breaks off, and an address without a file leave the old program as it
# was, with the failure message; a new program that ends at its start gives way to the old
# one again; a close while the server keeps the updater waiting ends it at once; bad
# arguments are refused and touch nothing.
#
#   updater.sh UPDATER.exe PROBE.exe TEST-SERVER.exe UIDRIVER.exe K3DRAWD K3SIGN SIGNING-KEY WINEPREFIX OUTPUT-DIR
#
# PROBE.exe stands in for the new program: started, it writes "started.txt" beside itself
# (with "probe-fails.txt" beside it, it ends at once instead).  TEST-SERVER.exe serves a
# download that breaks off halfway, or stalls.  K3DRAWD and K3SIGN are native (Linux) programs,
# which the Windows build tree does not build; SIGNING-KEY is the private key whose public half
# the updater was built with ("" when the build trusts another key).  Without any of them the
# test is skipped with exit code 77.  Uses $DISPLAY when set, otherwise its own Xvfb.  Leaves
# the runs' folders and screenshots in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 9 ]]; then
  echo "usage: $0 UPDATER.exe PROBE.exe TEST-SERVER.exe UIDRIVER.exe K3DRAWD K3SIGN SIGNING-KEY WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
# Absolute paths: the runs change folders, and Wine refuses a relative WINEPREFIX.
updater=$(realpath -m "$1") probe=$(realpath -m "$2") test_server=$(realpath -m "$3")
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
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; a loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly short_name='曜衡江苏快3全能版'
readonly program='曜衡江苏快3计划全能版.exe'
readonly caption="软件更新 $short_name"
readonly old_program='the old program, version 1.46'
readonly box_timeout_s=60 # a cold prefix takes several seconds
readonly run_timeout_s=60

service_pid= server_port_file= xvfb_pid=
cleanup() {
  if [[ -n $service_pid ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [[ -n $server_port_file ]]; then rm -f "$server_port_file"; fi
  # Only this prefix's processes; another build tree's Wine goes on undisturbed.
  wineserver -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${DISPLAY:-} && -d $out ]]; then
    import -window root "$out/failure.png" 2>/dev/null && echo "screenshot $out/failure.png" >&2
  fi
  echo "--- top-level windows:" >&2
  wine "$uidriver" list --include-hidden >&2 || true
  echo "--- k3drawd log:" >&2
  cat "$out/service.log" >&2 2>/dev/null || true
  exit 1
}

k3_use_display || fail "Xvfb did not start"

rm -rf "$out"
mkdir -p "$out/release"
k3_prepare_prefix

# sign FILE [KEY]: FILE.sig for FILE as version 1.5, with the tests' key or KEY.
sign() {
  "$k3sign" sign --key "${2:-$signing_key}" --version 1.5 "$1" >/dev/null || fail "k3sign could not sign $1"
}

# start_service RELEASE-FILE: k3drawd announcing version 1.5 with that file as its download
# (signed beside it); sets base.
start_service() {
  if [[ -n $service_pid ]]; then
    kill "$service_pid"
    wait "$service_pid" || fail "k3drawd did not end cleanly"
  fi
  : >"$out/service.log"
  TZ=Asia/Shanghai "$k3drawd" serve --listen 127.0.0.1:0 --db "$out/draws.db" --no-simulate --threads 2 \
    --announce-version 1.5 --release "$1" 2>>"$out/service.log" &
  service_pid=$!
  local port=
  for _ in $(seq 200); do
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$out/service.log" | head -1)
    [[ -n $port ]] && break
    kill -0 "$service_pid" 2>/dev/null || fail "k3drawd ended before it listened"
    sleep 0.05
  done
  [[ -n $port ]] || fail "k3drawd did not listen within 10 s"
  base="http://127.0.0.1:$port/"
}

# start_test_server MODE FILE: updater_test_server serving FILE (and FILE.sig) as MODE says;
# sets test_base.
start_test_server() {
  server_port_file="$out/test-server-$1.port"
  (exec wine "$test_server" "$1" "$(wine winepath -w "$2" 2>/dev/null | tr -d '\r')" \
    "$(wine winepath -w "$server_port_file" 2>/dev/null | tr -d '\r')" >"$out/test-server-$1.log" 2>&1) &
  for _ in $(seq 400); do [[ -s $server_port_file ]] && break; sleep 0.05; done
  [[ -s $server_port_file ]] || fail "the test server did not start"
  test_base="http://127.0.0.1:$(tr -d '\r\n' <"$server_port_file")/"
}

# stop_test_server: deleting its port file ends it.
stop_test_server() {
  rm -f "$server_port_file"
  server_port_file=
}

# new_run NAME: a folder with the updater and the old program, as the desktop program
# leaves it; sets run.
new_run() {
  run="$out/$1"
  mkdir -p "$run"
  cp "$updater" "$run/更新器.exe"
  printf '%s' "$old_program" >"$run/$program"
}

# start_updater ARGS...: the updater in $run, started there as the desktop program starts it;
# sets updater_pid.
start_updater() {
  (cd "$run" && exec timeout "$run_timeout_s" wine ./更新器.exe "$@" >"$run/updater.log" 2>&1) &
  updater_pid=$!
}

# expect_exit CODE
expect_exit() {
  local code=0
  wait "$updater_pid" || code=$?
  [[ $code -eq $1 ]] || fail "$run: the updater ended with exit code $code, expected $1"
}

# answer_box CAPTION EXPECTED-MESSAGE BUTTON [SCREENSHOT]: waits for the message box, checks its
# message (its first line) and presses the button.
answer_box() {
  local message
  message=$(wine "$uidriver" message-box --caption "$1" --timeout "$box_timeout_s") ||
    fail "$run: no message box \"$1\""
  message=$(printf '%s\n' "$message" | head -1 | tr -d '\r')
  [[ $message == "$2" ]] || fail "$run: the message is \"$message\", expected \"$2\""
  if [[ -n ${4:-} ]]; then import -window root "$out/$4.png" 2>/dev/null || true; fi
  wine "$uidriver" message-box --caption "$1" --press "$3" >/dev/null || fail "$run: cannot press $3"
}

# expect_old_program_kept: the program beside the updater is the old one, nothing else was
# left there, and nothing was started.
expect_old_program_kept() {
  [[ $(cat "$run/$program") == "$old_program" ]] || fail "$run: the old program was changed"
  [[ ! -e "$run/$program.download" ]] || fail "$run: the temporary file was left behind"
  [[ ! -e "$run/$program.old" ]] || fail "$run: the copy of the old program was left behind"
  [[ ! -e "$run/started.txt" ]] || fail "$run: a program was started"
}

echo "a complete download signed by the publisher replaces the program and starts the new one"
cp "$probe" "$out/release/k3-1.5.exe"
sign "$out/release/k3-1.5.exe"
start_service "$out/release/k3-1.5.exe"
new_run complete
start_updater "$short_name" 1.46 1.5 "${base}download/k3-1.5.exe" "$program"
expect_exit 0
cmp -s "$probe" "$run/$program" || fail "$run: the program was not replaced by the download"
[[ ! -e "$run/$program.download" ]] || fail "$run: the temporary file was left behind"
for _ in $(seq 200); do [[ -e "$run/started.txt" ]] && break; sleep 0.05; done
[[ -e "$run/started.txt" ]] || fail "$run: the new program was not started"
# Started in the folder the updater was started in, where the settings files are.
expected_cwd="cwd: $(wine winepath -w "$run" 2>/dev/null | tr -d '\r')"
[[ $(head -1 "$run/started.txt") == "$expected_cwd" ]] ||
  fail "$run: the new program started as \"$(head -1 "$run/started.txt")\", expected \"$expected_cwd\""
[[ ! -e "$run/$program.old" ]] || fail "$run: the copy of the old program is still there after the new one started"
echo "  replaced and started"

echo "a new program that ends at its start gives way to the old one"
new_run fails-to-start
# The probe finds this beside itself once it is the program, and ends at once.
: >"$run/probe-fails.txt"
start_updater "$short_name" 1.46 1.5 "${base}download/k3-1.5.exe" "$program"
answer_box "$caption" "更新失败!新版本无法启动，已恢复原来的版本：$(wine winepath -w "$run/$program" 2>/dev/null | tr -d '\r')" \
  ok fails-to-start
expect_exit 1
expect_old_program_kept
echo "  the old program is back"

echo "a release signed with another key is refused"
"$k3sign" keygen "$out/stranger.pem" "$out/stranger.pub" >/dev/null || fail "k3sign keygen failed"
cp "$probe" "$out/release/forged.exe"
sign "$out/release/forged.exe" "$out/stranger.pem"
start_service "$out/release/forged.exe"
new_run forged
start_updater "$short_name" 1.46 1.5 "${base}download/forged.exe" "$program"
answer_box "$caption" "更新失败!新版本的签名无效，文件可能被篡改！原程序未改动" ok forged
expect_exit 1
expect_old_program_kept
echo "  refused"

echo "a release without its signature is refused"
rm "$out/release/forged.exe.sig"
new_run unsigned
start_updater "$short_name" 1.46 1.5 "${base}download/forged.exe" "$program"
answer_box "$caption" "更新失败!无法获取新版本的签名，未经签名的程序不会安装！原程序未改动" ok
expect_exit 1
expect_old_program_kept
echo "  refused"

echo "a download that is not a program leaves the old one"
printf '<html><body>maintenance</body></html>' >"$out/release/page.exe"
sign "$out/release/page.exe"
start_service "$out/release/page.exe"
new_run not-a-program
start_updater "$short_name" 1.46 1.5 "${base}download/page.exe" "$program"
answer_box "$caption" "更新失败!下载的文件不是有效的程序！" ok not-a-program
expect_exit 1
expect_old_program_kept
echo "  refused"

echo "an address without a file: no length, nothing downloaded"
new_run no-length
start_updater "$short_name" 1.46 1.5 "${base}download/missing.exe" "$program"
answer_box "$caption" "更新失败!无法获取文件长度！" ok
expect_exit 1
expect_old_program_kept
[[ ! -e "$run/$program.download" ]] || fail "$run: a temporary file was made"
echo "  refused"

echo "a download that breaks off: retried on request, then given up"
cp "$probe" "$out/release/broken-off.exe"
sign "$out/release/broken-off.exe"
start_test_server break-off "$out/release/broken-off.exe"
new_run broken-off
start_updater "$short_name" 1.46 1.5 "${test_base}k3-1.5.exe" "$program"
answer_box "$caption" "文件下载中断!请检查网络连接后重试" retry broken-off
answer_box "$caption" "文件下载中断!请检查网络连接后重试" cancel
expect_exit 1
expect_old_program_kept
stop_test_server
echo "  given up"

echo "closing the window while the server keeps the length request waiting ends the updater at once"
# The server sends a byte a second and never the end of its headers: no time-out of the
# updater's ends that request.
start_test_server stall "$probe"
new_run closed-while-waiting
start_updater "$short_name" 1.46 1.5 "${test_base}k3-1.5.exe" "$program"
wine "$uidriver" wait-window "$caption" --timeout-ms $((box_timeout_s * 1000)) >/dev/null ||
  fail "$run: no updater window"
sleep 1
wine "$uidriver" close "$caption" >/dev/null || fail "$run: cannot close the updater window"
for _ in $(seq 100); do kill -0 "$updater_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$updater_pid" 2>/dev/null && fail "$run: the updater still runs 10 s after its window was closed"
expect_exit 1
expect_old_program_kept
stop_test_server
echo "  ended"

echo "bad arguments are refused"
new_run bad-arguments
start_updater "$short_name" 1.46 1.5
answer_box "软件更新" "更新器启动参数错误：需要5个参数，收到3个" ok
expect_exit 2
printf 'victim' >"$out/victim.exe"
start_updater "$short_name" 1.46 1.5 "${base}download/k3-1.5.exe" '..\victim.exe'
answer_box "软件更新" '更新器启动参数错误：程序文件名无效：..\victim.exe' ok
expect_exit 2
[[ $(cat "$out/victim.exe") == victim ]] || fail "a file outside the updater's folder was changed"
expect_old_program_kept
start_updater
expect_exit 0
echo "  refused; without arguments the updater ends at once"

echo "PASS"
