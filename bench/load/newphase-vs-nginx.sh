#!/usr/bin/env bash
# Load benchmark (not a test): wrk on loopback against k3drawd's newest-issue GET, side by
# side with nginx serving the same body from a file, at 50 and 400 connections; then the
# enciphered call (handshake + call) with the k3load tool.  Needs wrk and nginx (apt).
#   bench/load/newphase-vs-nginx.sh [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

seconds=${1:-10}

for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "install $tool first: apt-get install -y wrk nginx-light" >&2; exit 1; }
done
[[ -x build/native/service/k3drawd ]] || bash scripts/build.sh native

work=$(mktemp -d)
service_pid= nginx_pid=
cleanup() {
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

service_port=19281 nginx_port=19282
build/native/service/k3drawd serve --db "$work/draws.db" --seed 7 --listen 127.0.0.1:$service_port \
  >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$service_port/newphase" >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/www"
curl -sf "http://127.0.0.1:$service_port/newphase" >"$work/www/newphase"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location = /newphase { default_type text/plain; }
  }
}
CONF
# nginx's workers run as another user: they must be able to read the file.
chmod -R a+rX "$work"
nginx -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$nginx_port/newphase" >/dev/null 2>&1 && break; sleep 0.1; done
# Compare like with like: both must answer the same body.
if [[ "$(curl -sf "http://127.0.0.1:$nginx_port/newphase")" != "$(cat "$work/www/newphase")" ]]; then
  echo "nginx does not serve the newest-issue body; see $work/nginx-error.log" >&2
  cat "$work/nginx-error.log" >&2
  exit 1
fi

run() {  # name url connections
  local out
  out=$(wrk -t2 -c"$3" -d"${seconds}s" --latency "$2")
  local rps p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-8s %4s connections: %10s req/s  p99 %8s  %s\n' "$1" "$3" "$rps" "$p99" "${errors:-no errors}" >&2
  echo "$rps"
}

echo "newest-issue GET, body: $(cat "$work/www/newphase")"
# On a machine shared with other work one run can be off by half: three rounds, each server in
# turn, and the median of the rounds' ratios.
for connections in 50 400; do
  ratios=()
  for round in 1 2 3; do
    ours=$(run k3drawd "http://127.0.0.1:$service_port/newphase" $connections)
    theirs=$(run nginx "http://127.0.0.1:$nginx_port/newphase" $connections)
    ratios+=("$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')")
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)
  echo "ratio k3drawd/nginx at $connections connections: $median (median of ${ratios[*]})"
done

if [[ -x build/native/bench/k3load ]]; then
  echo "enciphered call (handshake + call; the draws come from memory, SQLite is not on this path):"
  for connections in 50 400; do
    build/native/bench/k3load --url "http://127.0.0.1:$service_port/" --connections $connections --seconds "$seconds"
  done
  # The three functions differ in the size of what is enciphered: 50 draws, one draw, the
  # configuration.  Side by side they show what the cipher and the reply size cost.
  for function in newestdraw init; do
    build/native/bench/k3load --url "http://127.0.0.1:$service_port/" --connections 50 --seconds "$seconds" \
      --function $function
  done
fi
