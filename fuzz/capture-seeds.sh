#!/usr/bin/env bash
# Records real traffic for the seed corpora: k3drawd serves a small database, the real client
# (seed_capture) makes its calls and a browser-like client asks for the pages, all under strace;
# the bytes both ways become seeds in fuzz/seeds/.  The recorded calls are enciphered under that
# run's key, so service_request_seeds adds the calls under service_request_fuzz's own key.  Opens port 19260: run it in its own network
# namespace, e.g.  unshare -n bash -c 'ip link set lo up; bash fuzz/capture-seeds.sh'
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ninja -C build/fuzz k3drawd seed_capture service_request_seeds >/dev/null
drawd=build/fuzz/service/k3drawd
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

# The sample history, oldest first, as the CSV that `k3drawd import` reads.
{
  echo "prefix,issue,draw_time,dice1,dice2,dice3"
  tac resources/sample-draws.txt | awk -F'[|][+][|]' 'NF == 5 { split($4, d, ","); printf "%s,%s,%s,%s,%s,%s\n", $1, $2, $3, d[1], d[2], d[3] }'
} >"$work/draws.csv"
"$drawd" import --db "$work/draws.db" "$work/draws.csv" >/dev/null
"$drawd" export --db "$work/draws.db" >"$work/export.csv"

"$drawd" serve --listen 127.0.0.1:19260 --db "$work/draws.db" --no-simulate --threads 2 >"$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 50); do curl -s -o /dev/null http://127.0.0.1:19260/newphase && break; sleep 0.2; done

# LeakSanitizer cannot run under ptrace.
trace() { ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=connect,sendto,write,writev,recvfrom,read,close -xx -s 1000000 -o "$work/trace.$1" "${@:2}"; }
trace client build/fuzz/fuzz/seed_capture http://127.0.0.1:19260 1401
trace pages curl -s http://127.0.0.1:19260/newphase http://127.0.0.1:19260/trend \
  "http://127.0.0.1:19260/trend?days=3" http://127.0.0.1:19260/nothing-here >/dev/null
trace post curl -s -o /dev/null -d 'DATA=GETRAND?1765438123' http://127.0.0.1:19260/
trace bad curl -s -o /dev/null -d 'DATA=00FF' http://127.0.0.1:19260/

python3 fuzz/seeds-from-trace.py "$work" fuzz/seeds
build/fuzz/fuzz/service_request_seeds fuzz/seeds/service_request_fuzz
