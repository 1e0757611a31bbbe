#!/usr/bin/env bash
# Sets up and builds everything, prints the plans of the bundled sample history with k3plan,
# starts the draw service k3drawd on this machine (a simulated draw every minute), and opens
# the Windows program under Wine against it, with a stand-in chat window beside it to try group
# send: on your display when there is one, otherwise on a virtual display, leaving a
# screenshot.  The service and the chat window stop when the program ends.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

bash scripts/setup.sh
bash scripts/build.sh native win64

echo
echo "=== Plans for the sample history (resources/sample-draws.txt), planner 红马计划, 3 issues per plan"
build/native/tools/k3plan/k3plan --draws resources/sample-draws.txt \
  --formula 和值大小 --formula 个位定3码 --formula 二同号复选
echo "(k3plan --help shows how to choose the planner, the plan length and the formulas)"

# The service the program finds by itself: its start-up address (port 19300) and its fallback
# (port 19200) on this machine.  Draw times are Beijing time.
workdir="$root/build/run"
mkdir -p "$workdir"
echo "=== Starting the draw service: k3drawd serve (a simulated draw every 60 s, database build/run/k3drawd.db)"
TZ=Asia/Shanghai build/native/service/k3drawd serve --db "$workdir/k3drawd.db" --draw-every 60 \
  --listen 127.0.0.1:19200 --listen 127.0.0.1:19300 >"$workdir/k3drawd.log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -fs -o /dev/null http://127.0.0.1:19200/newphase && break
  kill -0 "$service" 2>/dev/null || { cat "$workdir/k3drawd.log" >&2; exit 1; }
  sleep 0.2
done
echo "    its trend page: http://127.0.0.1:19200/trend   log: build/run/k3drawd.log"

# shellcheck source=tests/wine/wine-env.sh
source tests/wine/wine-env.sh
k3_wine_env "$root/build/win64/wineprefix"
program="$root/build/win64/bin/曜衡江苏快3计划全能版.exe"
uidriver="$root/build/win64/bin/uidriver.exe"
# Takes the place of a QQ group chat, which does not run here.
chatfixture="$root/build/win64/bin/chatfixture.exe"
chat_title='快3计划交流群'
# The program keeps its settings in its working directory.
cd "$workdir"

chat_hint() {
  echo "=== A stand-in chat window \"$chat_title\" (window class TXGuiFoundation, like a QQ group) opens"
  echo "    beside the program: click 群发分享, tick and select \"$chat_title\" and click 开始发送."
  echo "    What it receives is in build/run/chat-window.log (README: Trying group send on Linux)."
}

if [[ -n ${DISPLAY:-} ]]; then
  k3_prepare_prefix
  chat_hint
  wine "$chatfixture" --class TXGuiFoundation --title "$chat_title" --log chat-window.log --at 820,80 &
  chat=$!
  trap 'kill "$service" "$chat" 2>/dev/null || true' EXIT
  echo "=== Starting the Windows program on $DISPLAY; close its window to end it"
  wine "$program"
  exit 0
fi

echo "=== No display: starting the Windows program and a stand-in chat window on a virtual display"
screenshot="$root/build/screenshots/main-window.png"
mkdir -p "$(dirname "$screenshot")"
# shellcheck disable=SC2016 # the inner script gets its values as arguments
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  source "$1/tests/wine/wine-env.sh"
  k3_prepare_prefix
  wine "$2" & program=$!
  status=0
  wine "$3" wait-window "曜衡江苏快3全能版" --timeout-ms 30000 >/dev/null || status=$?
  # Connecting and loading the draws take a few seconds; the countdown runs once they are in.
  for _ in $(seq 120); do
    [[ $(wine "$3" text "曜衡江苏快3全能版" 透明标签_开奖时间 2>/dev/null) =~ ^[0-9]+：[0-9]+$ ]] && break
    sleep 0.5
  done
  # Opened last, so that it is in front in the screenshot.
  wine "$5" --class TXGuiFoundation --title "$6" --log chat-window.log --at 820,400 &
  wine "$3" wait-window "$6" --timeout-ms 30000 >/dev/null && sleep 1 || status=$?
  import -window root "$4"
  wine "$3" close "曜衡江苏快3全能版" >/dev/null || status=$?
  wait "$program" || status=$?
  wineserver -k 2>/dev/null
  exit $status
' run "$root" "$program" "$uidriver" "$screenshot" "$chatfixture" "$chat_title"
echo "Screenshot of the main window and the stand-in chat window: $screenshot"
