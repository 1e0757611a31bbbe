#!/usr/bin/env bash
# k3drawd on several "machines" sharing one PostgreSQL, on loopback: a throwaway cluster, one
# feeder (a draw every few seconds) and two serving instances, then nginx in front of them.
#   - a draw added with `k3drawd add` reaches both instances within a second or two;
#   - a second simulating serve is refused, naming the feeder that holds the lock;
#   - PostgreSQL stopped for 20 s: both instances answer every request meanwhile from their
#     snapshot, say once that they are stale, and serve the draws the feeder made during the
#     stop a few seconds after it is back, with no hole in the history;
#   - through nginx with --trusted-proxy: a client flooding from 127.0.0.2 meets the
#     per-address cap while one on 127.0.0.3 is answered every time, and a peer that is no
#     trusted proxy gains nothing by naming other clients in X-Forwarded-For or X-Real-IP.
#
#   postgres_instances_test.sh K3DRAWD OUTPUT-DIR
# Failing to start PostgreSQL or nginx is a failure.  Logs stay in OUTPUT-DIR.
set -euo pipefail

k3drawd=$(realpath -m "${1:?usage: postgres_instances_test.sh K3DRAWD OUTPUT-DIR}")
out=$(realpath -m "${2:?usage: postgres_instances_test.sh K3DRAWD OUTPUT-DIR}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cluster="$here/postgres_cluster.sh"
rm -rf "$out"
mkdir -p "$out"
state="$out/cluster"
pids=()
nginx_pid=''

fail() {
  echo "FAIL: $*" >&2
  for log in "$out"/*.log; do
    [[ -f $log ]] && { echo "--- $log" >&2; tail -15 "$log" >&2; }
  done
  exit 1
}
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  bash "$cluster" stop "$state" >/dev/null 2>&1 || true
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
newest() { curl -s --max-time 2 "http://127.0.0.1:$1/newphase" || echo "no answer"; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
answers() { [[ $(newest "$1") =~ ^[0-9]{11}$ ]]; }
serves() { [[ $(newest "$1") == "$2" ]]; }

bash "$cluster" start "$state" || fail "cannot start PostgreSQL"
uri=$(cat "$state/uri")

feed_port=$(free_port) a_port=$(free_port) b_port=$(free_port)
secret="$out/call-key.secret"
export TZ=Asia/Shanghai
"$k3drawd" serve --db "$uri" --listen "127.0.0.1:$feed_port" --draw-every 5 --seed 11 \
  --key-secret-file "$secret" >"$out/feeder.log" 2>&1 &
pids+=($!)
wait_for 30 answers "$feed_port" || fail "the feeder does not answer"
for port in "$a_port" "$b_port"; do
  "$k3drawd" serve --db "$uri" --listen "127.0.0.1:$port" --no-simulate --key-secret-file "$secret" \
    --trusted-proxy 127.0.0.1 --max-connections-per-address 4 >"$out/instance-$port.log" 2>&1 &
  pids+=($!)
done
wait_for 30 answers "$a_port" || fail "instance A does not answer"
wait_for 30 answers "$b_port" || fail "instance B does not answer"
echo "feeder on $feed_port, instances on $a_port and $b_port, database $uri"

# One feeder per database.
if "$k3drawd" serve --db "$uri" --listen 127.0.0.1:0 --draw-every 5 >"$out/second-feeder.log" 2>&1; then
  fail "a second simulating serve started"
fi
grep -q "k3drawd feeder on .*process" "$out/second-feeder.log" || fail "the refusal does not name the holder: $(cat "$out/second-feeder.log")"
echo "ok: a second feeder is refused: $(head -c 160 "$out/second-feeder.log")"

# A result recorded by the operator reaches both instances at once.
future_prefix=$(date -d '+2 days' +%Y%m%d)
"$k3drawd" add "$future_prefix" 82 1,2,3 --db "$uri" --allow-future >"$out/add.log" 2>&1 || fail "add failed"
start=$(date +%s%N)
wait_for 2 serves "$a_port" "${future_prefix}082" || fail "instance A does not serve the added draw within 2 s"
wait_for 2 serves "$b_port" "${future_prefix}082" || fail "instance B does not serve the added draw within 2 s"
echo "ok: the added draw reached both instances in $((($(date +%s%N) - start) / 1000000)) ms"
"$k3drawd" remove "$future_prefix" 82 --db "$uri" >>"$out/add.log" 2>&1 || fail "remove failed"
gone() { [[ $(newest "$1") != "${future_prefix}082" ]]; }
wait_for 2 gone "$a_port" || fail "instance A still serves the removed draw"
wait_for 2 gone "$b_port" || fail "instance B still serves the removed draw"
wait_for 2 gone "$feed_port" || fail "the feeder still serves the removed draw"
echo "ok: the removed draw left both instances"

# PostgreSQL away for 20 s: every request is answered meanwhile.
before=$(newest "$feed_port")
bash "$cluster" pause "$state" || fail "cannot stop PostgreSQL"
stop_end=$((SECONDS + 20))
asked=0
while ((SECONDS < stop_end)); do
  for port in "$a_port" "$b_port"; do
    answers "$port" || fail "instance on $port did not answer while PostgreSQL was stopped"
    status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 "http://127.0.0.1:$port/trend")
    [[ $status == 200 ]] || fail "the trend page on $port answered $status while PostgreSQL was stopped"
    asked=$((asked + 2))
  done
  sleep 0.5
done
bash "$cluster" resume "$state" || fail "cannot start PostgreSQL again"
echo "ok: $asked requests answered while PostgreSQL was stopped for 20 s (newest then $before)"
resumed=$SECONDS
# The feeder made about four draws meanwhile; they reach every instance.
caught_up() {
  local feed
  feed=$(newest "$feed_port")
  [[ $feed > $before && $(newest "$a_port") == "$feed" && $(newest "$b_port") == "$feed" ]]
}
wait_for 15 caught_up || fail "the instances did not catch up: feeder $(newest "$feed_port"), A $(newest "$a_port"), B $(newest "$b_port")"
echo "ok: caught up $((SECONDS - resumed)) s after PostgreSQL came back: $(newest "$a_port")"
for log in "$out/instance-$a_port.log" "$out/instance-$b_port.log" "$out/feeder.log"; do
  [[ $(grep -c "database unreachable" "$log") == 1 ]] || fail "$log does not say once that it is stale"
done
# No hole: the issues of the history follow each other.
"$k3drawd" export --db "$uri" >"$out/history.csv" || fail "export failed"
python3 - "$out/history.csv" <<'EOF' || fail "the history has a hole"
import sys, datetime
rows = [line.split(",") for line in open(sys.argv[1]).read().splitlines()[1:]]
for (p1, i1, *_), (p2, i2, *_) in zip(rows, rows[1:]):
    day = datetime.datetime.strptime(p1, "%Y%m%d") + datetime.timedelta(days=1)
    follows = (p1 == p2 and int(i2) == int(i1) + 1) or (int(i1) == 82 and int(i2) == 1 and p2 == day.strftime("%Y%m%d"))
    if not follows:
        sys.exit(f"{p1}-{i1} then {p2}-{i2}")
EOF
echo "ok: no hole in the $(($(wc -l <"$out/history.csv") - 1)) stored draws"

# nginx in front of both, as deployed: the real client's address counts.
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[[ -x $nginx ]] || fail "no nginx (apt-get install nginx, as scripts/setup.sh does)"
proxy_port=$(free_port)
mkdir -p "$out/nginx"
chmod 777 "$out/nginx"
cat >"$out/nginx/nginx.conf" <<EOF
daemon off;
worker_processes 1;
pid $out/nginx/nginx.pid;
error_log $out/nginx.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $out/nginx/body;
  proxy_temp_path $out/nginx/proxy;
  fastcgi_temp_path $out/nginx/fastcgi;
  uwsgi_temp_path $out/nginx/uwsgi;
  scgi_temp_path $out/nginx/scgi;
  upstream k3drawd {
    server 127.0.0.1:$a_port;
    server 127.0.0.1:$b_port;
    keepalive 16;
  }
  server {
    listen 127.0.0.1:$proxy_port;
    location / {
      proxy_pass http://k3drawd;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$http_host;
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
    }
  }
}
EOF
"$nginx" -c "$out/nginx/nginx.conf" -p "$out/nginx" >"$out/nginx-stdout.log" 2>&1 &
nginx_pid=$!
wait_for 10 answers "$proxy_port" || fail "nginx does not answer"

python3 - "$proxy_port" "$a_port" <<'EOF' || fail "the per-address cap behind nginx"
import socket, sys, threading, time

proxy, direct = int(sys.argv[1]), int(sys.argv[2])

def ask(port, source, headers=""):
    s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(source, 0))
    s.sendall(f"GET /trend HTTP/1.1\r\nHost: x\r\n{headers}Connection: close\r\n\r\n".encode())
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    s.close()
    return int(data.split(b" ", 2)[1])

# The flood: many connections at once from 127.0.0.2.
statuses, lock, stop = [], threading.Lock(), time.time() + 6
def flood():
    while time.time() < stop:
        try:
            status = ask(proxy, "127.0.0.2")
        except OSError:
            status = 0
        with lock:
            statuses.append(status)
threads = [threading.Thread(target=flood) for _ in range(48)]
for t in threads:
    t.start()
quiet = []
while time.time() < stop:
    quiet.append(ask(proxy, "127.0.0.3"))
    time.sleep(0.05)
for t in threads:
    t.join()
refused = sum(1 for s in statuses if s == 503)
print(f"flood from 127.0.0.2: {len(statuses)} requests, {refused} refused with 503; "
      f"127.0.0.3: {len(quiet)} requests, {sum(1 for s in quiet if s == 200)} answered")
if refused == 0:
    sys.exit("the flood never met the per-address cap")
if any(s != 200 for s in quiet):
    sys.exit(f"the quiet client was refused: {sorted(set(quiet))}")

# A peer that is no trusted proxy, straight to an instance: naming other clients does not
# give it more than its own share of connections.
held = []
for i in range(4):
    s = socket.create_connection(("127.0.0.1", direct), timeout=5, source_address=("127.0.0.4", 0))
    s.sendall(f"GET /newphase HTTP/1.1\r\nHost: x\r\nX-Real-IP: 10.9.0.{i}\r\nX-Forwarded-For: 10.8.0.{i}\r\n\r\n".encode())
    if b" 200 " not in s.recv(65536):
        sys.exit("a forged header's request was refused within the share")
    held.append(s)
# The server refuses the fifth at once, before any request.
s = socket.create_connection(("127.0.0.1", direct), timeout=5, source_address=("127.0.0.4", 0))
refusal = s.recv(65536)
if b" 503 " not in refusal:
    sys.exit(f"a fifth connection from 127.0.0.4 got {refusal[:40]!r}, not 503")
print("forged headers from 127.0.0.4: its fifth connection refused all the same")
EOF
grep -q "refusing connections from 127.0.0.2 " "$out"/instance-*.log || fail "no instance logged the flooding client's address"
if grep -q "refusing connections from 127.0.0.1 " "$out"/instance-*.log; then fail "nginx's own address was refused"; fi
echo "ok: behind nginx the cap applies to each client"
echo "PASS"
