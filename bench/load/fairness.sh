#!/usr/bin/env bash
# Load benchmark (not a test) of k3drawd under attack, on loopback:
#   1. an honest client's newestdraw latency (handshake + call) alone, then while two
#      connections from 127.0.0.2 pipeline junk calls after 1,100 handshakes each;
#   2. an honest client on 4 connections alone, then beside 127.0.0.2 pipelining junk calls on
#      50 and on 500 connections (its p99 and calls a second should stay within 3x and 1/2);
#   3. select_draw at 50 and 400 connections from one address.
# Run it inside its own network namespace, e.g.
#   unshare -n bash -c 'ip link set lo up; bench/load/fairness.sh'
# Compare builds with K3DRAWD=/path/to/old/k3drawd (k3load stays this build's); THREADS=N sets
# the service's worker threads (default 2).
#   bench/load/fairness.sh [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

seconds=${1:-10}
k3drawd=${K3DRAWD:-build/native/service/k3drawd}
k3load=build/native/bench/k3load
[[ -x $k3drawd && -x $k3load ]] || bash scripts/build.sh native

work=$(mktemp -d)
service_pid=
cleanup() {
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

port=19283
url=http://127.0.0.1:$port/
"$k3drawd" serve --db "$work/draws.db" --seed 7 --threads "${THREADS:-2}" --listen 127.0.0.1:$port --listen 127.0.0.2:$port \
  >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do "$k3load" --url "$url" --connections 1 --seconds 1 --function newestdraw >/dev/null 2>&1 && break; sleep 0.1; done

echo "== $k3drawd"
echo "-- honest client alone"
"$k3load" --url "$url" --connections 1 --seconds "$seconds" --function newestdraw
echo "-- honest client while 127.0.0.2 pipelines junk on 2 connections after 1,100 handshakes each"
"$k3load" --url http://127.0.0.2:$port/ --source 127.0.0.2 --junk --connections 2 --handshakes 1100 \
  --seconds $((seconds + 5)) &
junk_pid=$!
sleep 3  # the handshakes first
"$k3load" --url "$url" --connections 1 --seconds "$seconds" --function newestdraw
wait "$junk_pid"
for junk in 0 50 500; do
  if ((junk == 0)); then
    echo "-- honest client on 4 connections alone"
  else
    echo "-- honest client on 4 connections while 127.0.0.2 pipelines junk on $junk connections"
    "$k3load" --url http://127.0.0.2:$port/ --source 127.0.0.2 --junk --connections "$junk" --handshakes 0 \
      --seconds $((seconds + 3)) &
    junk_pid=$!
    sleep 2  # every junk connection open and busy first
  fi
  "$k3load" --url "$url" --connections 4 --seconds "$seconds" --function newestdraw
  ((junk == 0)) || wait "$junk_pid"
done
echo "-- select_draw"
for connections in 50 400; do
  "$k3load" --url "$url" --connections "$connections" --seconds "$seconds" --function select_draw
done
