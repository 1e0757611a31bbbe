#!/usr/bin/env bash
# Benchmark (not a test): one k3drawd instance on SQLite against the same on PostgreSQL (a
# throwaway cluster), newest-issue GETs (wrk) and enciphered select_draw calls (k3load) per
# second, 50 connections each.  Calls are answered from memory, so the two should be equal
# within noise.  Needs wrk (apt).
#   bench/load/store-compare.sh [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

seconds=${1:-10}
k3drawd=${K3DRAWD:-build/native/service/k3drawd}
k3load=${K3LOAD:-build/native/bench/k3load}
command -v wrk >/dev/null || { echo "install wrk first: apt-get install -y wrk" >&2; exit 1; }
[[ -x $k3drawd && -x $k3load ]] || bash scripts/build.sh native

work=$(mktemp -d)
service_pid=
cleanup() {
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  bash tests/service/postgres_cluster.sh stop "$work/cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
bash tests/service/postgres_cluster.sh start "$work/cluster" >/dev/null
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

for db in "$work/draws.db" "$(cat "$work/cluster/uri")"; do
  port=$(free_port)
  url=http://127.0.0.1:$port/
  "$k3drawd" serve --db "$db" --seed 7 --threads "${THREADS:-2}" --listen 127.0.0.1:$port >"$work/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 100); do curl -sf "${url}newphase" >/dev/null 2>&1 && break; sleep 0.1; done
  gets=$(wrk -t2 -c50 -d"${seconds}s" "${url}newphase" | awk '/Requests\/sec/ { print $2 }')
  calls=$("$k3load" --url "$url" --connections 50 --seconds "$seconds" --function select_draw |
    sed -n 's/.* calls \([0-9]*\) .*/\1/p')
  printf '%-10s newest-issue GET %9.0f /s   select_draw (handshake + call) %7.0f /s\n' \
    "$([[ $db == postgresql://* ]] && echo PostgreSQL || echo SQLite)" "$gets" "$((calls / seconds))"
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
  service_pid=
done
