#!/usr/bin/env bash
# CPU benchmark (not a test): the service's CPU time per answer, read from /proc in one run,
#   1. per newest-issue GET (wrk, 50 connections),
#   2. per enciphered call, handshake + call, for select_draw (50 draws), newestdraw and init
#      (k3load, 50 connections),
# and the ratio of each call to the GET; k3load's own CPU per call stands beside it.  Needs
# wrk (apt).  Run it inside its own network namespace, e.g.
#   unshare -n bash -c 'ip link set lo up; bench/load/call-cost.sh'
# Compare builds with K3DRAWD=/path/to/old/k3drawd and K3LOAD=/path/to/old/k3load.
#   bench/load/call-cost.sh [SECONDS]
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
  rm -rf "$work"
}
trap cleanup EXIT

port=19284
url=http://127.0.0.1:$port/
"$k3drawd" serve --db "$work/draws.db" --seed 7 --threads "${THREADS:-2}" --listen 127.0.0.1:$port \
  >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do curl -sf "${url}newphase" >/dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
# The service's user + system time so far, in microseconds (all its threads).  The name field
# may hold spaces: count from the ")" that ends it.
service_cpu_us() {
  local stat
  stat=$(<"/proc/$service_pid/stat")
  awk -v ticks="$ticks" '{ printf "%.0f", ($12 + $13) * 1000000 / ticks }' <<<"${stat##*) }"
}

echo "== $k3drawd, $seconds s each, 50 connections"
before=$(service_cpu_us)
out=$(wrk -t2 -c50 -d"${seconds}s" "${url}newphase")
after=$(service_cpu_us)
requests=$(awk '/requests in/ { print $1 }' <<<"$out")
get_us=$(awk -v cpu=$((after - before)) -v n="$requests" 'BEGIN { printf "%.2f", cpu / n }')
printf 'newest-issue GET  %9d requests  service %7.2f us each\n' "$requests" "$get_us"

for function in select_draw newestdraw init; do
  before=$(service_cpu_us)
  out=$("$k3load" --url "$url" --connections 50 --seconds "$seconds" --function "$function")
  after=$(service_cpu_us)
  calls=$(sed -n 's/.* calls \([0-9]*\) .*/\1/p' <<<"$out")
  client=$(sed -n 's/.* cpu \([0-9.]*\) us\/call.*/\1/p' <<<"$out")
  errors=$(sed -n 's/.* errors \([0-9]*\) .*/\1/p' <<<"$out")
  awk -v f="$function" -v cpu=$((after - before)) -v n="$calls" -v get="$get_us" -v client="$client" -v e="$errors" \
    'BEGIN { each = cpu / n
             printf "%-17s %9d calls     service %7.2f us each = %5.2f x a GET  (k3load %.2f us a call, %d errors)\n",
                    f, n, each, each / get, client, e }'
done
