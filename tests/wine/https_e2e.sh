#!/usr/bin/env bash
# The program served as on the internet, under Wine: nginx terminates TLS on 127.0.0.1:19443
# with the repository's deployment configuration (deploy/nginx/k3drawd.conf, its addresses
# and certificates rewritten for this test), compresses replies and balances over two
# k3drawd on loopback that serve one database.  The test makes its own certificate authority
# and trusts it in its own Wine prefix only.  The program build whose init address is
# https://127.0.0.1:19443/appinit.php:
#   - loads through a redirect of its init address, shows the draws, and receives new ones
#     (recorded with `k3drawd add`, as official results are);
#   - goes on receiving them after one k3drawd is killed;
#   - with a certificate from an authority it does not trust, and with one from the trusted
#     authority for another name, fails with its message, although a plain-http service on
#     its fallback address (127.0.0.1:19200) announces an update meanwhile: it never falls back
#     to plain http;
#   - offers an update and the updater downloads it over https.
# httpcheck (the program's data-service client) checks what the program cannot show: a
# compressed reply decoded, a redirect from https to http refused, the refused certificates.
# The two k3drawd share a call-key secret (--key-secret-file), as deployed: nginx balances
# every request over both.
#
#   https_e2e.sh PROGRAM.exe NEXT-PROGRAM.exe NEXT-VERSION UIDRIVER.exe HTTPCHECK.exe K3DRAWD
#                NGINX-SITE-CONF WINEPREFIX OUTPUT-DIR
#
# Skipped (exit code 77) without the native k3drawd or without nginx.  Uses the ports 19443,
# 19201, 19202 and 19200 (the program's fallback, served by nginx in plain http).  Uses
# $DISPLAY when set, otherwise its own Xvfb.  Leaves logs, the nginx configuration and
# screenshots in OUTPUT-DIR.
set -euo pipefail

readonly skipped=77
if [[ $# -ne 9 ]]; then
  echo "usage: $0 PROGRAM.exe NEXT-PROGRAM.exe NEXT-VERSION UIDRIVER.exe HTTPCHECK.exe K3DRAWD NGINX-SITE-CONF WINEPREFIX OUTPUT-DIR" >&2
  exit 2
fi
program=$(realpath -m "$1") next_program=$(realpath -m "$2") next_version=$3
uidriver=$(realpath -m "$4") httpcheck=$(realpath -m "$5") k3drawd=$(realpath -m "$6")
site_conf=$(realpath -m "$7") prefix=$(realpath -m "$8") out=$(realpath -m "$9")
if [[ ! -x $k3drawd ]]; then
  echo "SKIP: no native k3drawd at $k3drawd: build the native tree first (scripts/build.sh native)" >&2
  exit $skipped
fi
# The update's release is signed as the publisher does: k3sign (native) with the private key
# whose public half the program was built with.
k3sign=${K3SIGN:-$(dirname "$k3drawd")/../tools/k3sign/k3sign}
signing_key=${K3_TESTS_SIGNING_KEY:-}
if [[ ! -x $k3sign || -z $signing_key ]]; then
  echo "SKIP: no k3sign at $k3sign, or this build trusts another release key than the tests' (K3_TESTS_SIGNING_KEY)" >&2
  exit $skipped
fi
nginx=$(command -v nginx || echo /usr/sbin/nginx)
if [[ ! -x $nginx ]]; then
  echo "SKIP: no nginx (apt-get install nginx, as scripts/setup.sh does)" >&2
  exit $skipped
fi
for file in "$program" "$next_program" "$uidriver" "$httpcheck" "$site_conf"; do
  [[ -f $file ]] || { echo "FAIL: no $file" >&2; exit 1; }
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/wine/wine-env.sh
source "$here/wine-env.sh"
# shellcheck source=tests/wine/e2e-lib.sh
source "$here/e2e-lib.sh"
k3_wine_env "$prefix"
# WinHTTP under Wine takes its proxy from these; the loopback service must be reached directly.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY

readonly caption='曜衡江苏快3全能版'
readonly exe_name='曜衡江苏快3计划全能版.exe'
readonly issue_label='透明标签_当前期号'
readonly init_failed='初始化连接服务器失败！：服务器访问失败! 错误代码：9999'
readonly offer=$'曜衡江苏快3全能版已经更新至'"$next_version"$'\r\n点击确定立即更新'
readonly https_port=19443 fallback_port=19200
readonly instance_ports=(19201 19202)
readonly base="https://127.0.0.1:$https_port"
readonly start_timeout_s=90
# The program polls every 6 s once the next draw is due (the test's draws are all past due);
# after an instance dies nginx tries the other at once.
readonly new_draw_limit_s=30
readonly update_timeout_s=60
readonly exit_timeout_s=20

db="$out/draws.db"
service_log="$out/k3drawd.log" # export_draws of e2e-lib.sh
tmp="$out/tmp"
certs="$out/certs"
nginx_dir="$out/nginx"
access_log="$nginx_dir/access.log"
fallback_log="$nginx_dir/fallback-access.log"
declare -A instance_pids=()
nginx_pid='' program_pid='' xvfb_pid='' service_pid='' trusted_thumbprint='' serve_fallback=0

cleanup() {
  stop_nginx
  local port
  for port in "${!instance_pids[@]}"; do stop_instance "$port"; done
  end_wine "$program_pid"
  # The authority's key is gone with this run: its trust goes too.
  if [[ -n $trusted_thumbprint ]]; then
    wine reg delete "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$trusted_thumbprint" /f \
      >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
  fi
}
trap cleanup EXIT

fail() {
  report_failure "$*"
  show_log_tail 'nginx access log' 30 "$access_log"
  show_log_tail 'nginx access log of the plain-http fallback' 10 "$fallback_log"
  show_log_tail 'nginx error log' 10 "$nginx_dir/error.log"
  show_log_tail 'k3drawd logs' 10 "$out"/k3drawd-*.log
  exit 1
}

# --- certificates ------------------------------------------------------------------------------

# make_authority NAME: a certificate authority $certs/NAME-ca.pem and a server certificate for
# 127.0.0.1 signed by it, $certs/NAME-server.pem with its key $certs/NAME-server.key.
make_authority() {
  local name=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=k3 https_e2e $name authority" \
    -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign' \
    -keyout "$certs/$name-ca.key" -out "$certs/$name-ca.pem" 2>>"$certs/openssl.log" ||
    fail "openssl could not make the $name authority"
  # Wine matches the host against a certificate's DNS names only (Windows takes its IP entry
  # too): the address stands in both.
  make_server_certificate "$name" "$name" 127.0.0.1 'IP:127.0.0.1,DNS:127.0.0.1'
}

# make_server_certificate AUTHORITY NAME COMMON-NAME SUBJECT-ALT-NAMES: a server certificate
# $certs/NAME-server.pem with its key $certs/NAME-server.key, signed by AUTHORITY.
make_server_certificate() {
  local authority=$1 name=$2
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$3" \
    -keyout "$certs/$name-server.key" -out "$certs/$name-server.csr" 2>>"$certs/openssl.log" ||
    fail "openssl could not make the $name server key"
  printf '%s\n' 'basicConstraints=CA:FALSE' 'keyUsage=critical,digitalSignature,keyEncipherment' \
    'extendedKeyUsage=serverAuth' "subjectAltName=$4" >"$certs/$name-server.ext"
  openssl x509 -req -days 1 -in "$certs/$name-server.csr" -CA "$certs/$authority-ca.pem" \
    -CAkey "$certs/$authority-ca.key" -CAcreateserial -extfile "$certs/$name-server.ext" \
    -out "$certs/$name-server.pem" 2>>"$certs/openssl.log" ||
    fail "openssl could not sign the $name server certificate"
}

# trust_authority NAME: the authority becomes a trusted root of this Wine prefix, as a
# certificate in the registry's root store (what Windows's certificate import writes: the
# certificate as a serialized property 32 under its SHA-1 thumbprint).
trust_authority() {
  local der length regfile="$certs/trust.reg"
  trusted_thumbprint=$(openssl x509 -in "$certs/$1-ca.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
  openssl x509 -in "$certs/$1-ca.pem" -outform der -out "$certs/$1-ca.der"
  length=$(stat -c %s "$certs/$1-ca.der")
  der=$(od -An -tx1 -v "$certs/$1-ca.der" | tr -s ' \n' ',,' | sed 's/^,//; s/,$//')
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r\n' \
      "$trusted_thumbprint"
    printf '"Blob"=hex:20,00,00,00,01,00,00,00,%02x,%02x,%02x,%02x,%s\r\n' \
      $((length & 255)) $(((length >> 8) & 255)) $(((length >> 16) & 255)) $(((length >> 24) & 255)) "$der"
  } >"$regfile"
  wine regedit /S "Z:$regfile" >/dev/null 2>&1 || fail "regedit could not import $regfile"
  wineserver -w
}

# --- the service -------------------------------------------------------------------------------

# import_history DAY COUNT: COUNT draws of the day YYYYMMDD, issues 001 on, at their times in
# the timetable (08:40, then every 10 minutes), dice from a fixed sequence.
import_history() {
  local day=$1 count=$2
  awk -v day="$day" -v count="$count" 'BEGIN {
    print "prefix,issue,draw_time,dice1,dice2,dice3"
    seed = 1401
    for (i = 1; i <= count; i++) {
      minutes = 8 * 60 + 40 + (i - 1) * 10
      printf "%s,%03d,%s-%s-%s %02d:%02d:00", day, i, substr(day, 1, 4), substr(day, 5, 2), substr(day, 7, 2),
        int(minutes / 60), minutes % 60
      for (d = 0; d < 3; d++) { seed = (seed * 1103515245 + 12345) % 2147483648; printf ",%d", int(seed / 65536) % 6 + 1 }
      printf "\n"
    }
  }' >"$tmp/history.csv"
  TZ=Asia/Shanghai "$k3drawd" import "$tmp/history.csv" --db "$db" >>"$service_log" 2>&1 ||
    fail "k3drawd import failed"
}

# add_draw ISSUE DICE: an official result for the test's day, as an operator records it.
add_draw() {
  TZ=Asia/Shanghai "$k3drawd" add "$day" "$1" "$2" --db "$db" >>"$service_log" 2>&1 || fail "k3drawd add $1 failed"
}

# start_instance PORT [SERVE-OPTION...]: a k3drawd that serves the database read-only on PORT.
start_instance() {
  local port=$1 log="$out/k3drawd-$1.log"
  shift
  TZ=Asia/Shanghai "$k3drawd" serve --listen "127.0.0.1:$port" --db "$db" --no-simulate --threads 2 \
    "${shared_key_options[@]}" "$@" >>"$log" 2>&1 &
  instance_pids[$port]=$!
  wait_listening "${instance_pids[$port]}" "k3drawd on port $port ended before it listened" \
    "k3drawd does not answer on port $port within 10 s" "$port"
}

stop_instance() {
  local pid=${instance_pids[$1]:-}
  [[ -n $pid ]] || return 0
  kill -CONT "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset "instance_pids[$1]"
}

# write_nginx_conf CERTIFICATE: the deployment's site configuration with this test's addresses,
# the server certificate CERTIFICATE (make_server_certificate's NAME) and logs in the output
# folder, inside a main configuration that runs nginx in the foreground as this user.  With
# serve_fallback=1, beside the site a plain-http server on the program's fallback address in
# front of the same instances, as a service on the user's machine would answer there.
write_nginx_conf() {
  local site="$nginx_dir/k3drawd.conf"
  mkdir -p "$nginx_dir/temp"
  # The deployment's lines that this test changes must be there, or the test would run another
  # configuration than the one an operator gets.
  local line
  for line in 'listen 443 ssl;' 'listen 80;' 'ssl_certificate /etc/ssl/k3drawd/fullchain.pem;' \
    'ssl_certificate_key /etc/ssl/k3drawd/privkey.pem;' 'access_log /var/log/nginx/k3drawd.access.log;' \
    'gzip_min_length 256;' 'server 127.0.0.1:19201 max_fails=1 fail_timeout=10s;' \
    'server 127.0.0.1:19202 max_fails=1 fail_timeout=10s;' 'location / {'; do
    grep -qF "$line" "$site_conf" || fail "the deployment's nginx configuration has no line \"$line\""
  done
  sed -e "s|listen 443 ssl;|listen 127.0.0.1:$https_port ssl;|" \
    -e '/listen \[::\]/d' \
    -e "s|listen 80;|listen 127.0.0.1:19480;|" \
    -e "s|ssl_certificate /etc/ssl/k3drawd/fullchain.pem;|ssl_certificate $certs/$1-server.pem;|" \
    -e "s|ssl_certificate_key /etc/ssl/k3drawd/privkey.pem;|ssl_certificate_key $certs/$1-server.key;|" \
    -e "s|access_log /var/log/nginx/k3drawd.access.log;|access_log $access_log k3test;|" \
    -e "s|error_log /var/log/nginx/k3drawd.error.log;|error_log $nginx_dir/error.log info;|" \
    -e 's|gzip_min_length 256;|gzip_min_length 1;  # the 11-byte newest issue too|' \
    "$site_conf" >"$site"
  # The test's redirects: the program's init address moved, and two ways to leave https.
  sed -i "s|^    location / {|    location = /appinit.php { return 308 /moved/appinit.php; }\n    location = /to-http/appinit.php { return 307 http://127.0.0.1:${instance_ports[0]}/appinit.php; }\n    location = /to-https/appinit.php { return 307 $base/appinit.php; }\n\n    location / {|" \
    "$site"
  local user_line=''
  [[ $(id -u) -ne 0 ]] || user_line='user root;'
  cat >"$nginx_dir/nginx.conf" <<EOF
$user_line
daemon off;
worker_processes 1;
pid $nginx_dir/nginx.pid;
error_log $nginx_dir/error.log info;
events { worker_connections 256; }
http {
  client_body_temp_path $nginx_dir/temp/body;
  proxy_temp_path $nginx_dir/temp/proxy;
  fastcgi_temp_path $nginx_dir/temp/fastcgi;
  uwsgi_temp_path $nginx_dir/temp/uwsgi;
  scgi_temp_path $nginx_dir/temp/scgi;
  types { application/octet-stream exe; }
  default_type application/octet-stream;
  log_format k3test '\$request_method \$request_uri \$status upstream=\$upstream_addr gzip=\$gzip_ratio tls=\$ssl_protocol bytes=\$body_bytes_sent';
  include $site;
$([[ $serve_fallback -eq 1 ]] || echo '#')  include $nginx_dir/fallback.conf;
}
EOF
  cat >"$nginx_dir/fallback.conf" <<EOF
  server {
    listen 127.0.0.1:$fallback_port;
    access_log $fallback_log k3test;
    location / {
      proxy_pass http://k3drawd;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$http_host;
    }
  }
EOF
}

start_nginx() {
  write_nginx_conf "$1"
  "$nginx" -t -p "$nginx_dir" -c "$nginx_dir/nginx.conf" >"$nginx_dir/test.log" 2>&1 ||
    { cat "$nginx_dir/test.log" >&2; fail "nginx refuses the configuration"; }
  "$nginx" -p "$nginx_dir" -c "$nginx_dir/nginx.conf" >>"$nginx_dir/error.log" 2>&1 &
  nginx_pid=$!
  wait_listening "$nginx_pid" "nginx ended before it listened" "nginx does not listen on port $https_port within 10 s" \
    "$https_port"
}

stop_nginx() {
  [[ -n $nginx_pid ]] || return 0
  kill -QUIT "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=''
  for _ in $(seq 100); do listening "$https_port" || return 0; sleep 0.05; done
}

# log_lines_since N PATTERN: the access log's lines after line N that match PATTERN (ERE).
log_lines_since() { tail -n +"$(($1 + 1))" "$access_log" | grep -E "$2" || true; }
log_length() { wc -l <"$access_log"; }

# --- the program -------------------------------------------------------------------------------

# start_program NAME: the program in a folder of its own, as a user installs it.
start_program() {
  run="$out/$1"
  mkdir -p "$run"
  cp "$program" "$run/$exe_name"
  (cd "$run" && exec wine "./$exe_name" >>"$run/program.log" 2>&1) &
  program_pid=$!
}

# expect_issue ISSUE TIMEOUT WHAT: the program shows the draw ISSUE within TIMEOUT seconds,
# and no message box meanwhile.
expect_issue() {
  local deadline label=''
  deadline=$(deadline_in "$2")
  until [[ $label == "当前期号:$1" ]]; do
    before_deadline "$deadline" || fail "the program shows \"$label\" $2 s after $3, expected 当前期号:$1"
    if ui message-box --caption "$caption" --timeout 0 >"$tmp/message" 2>/dev/null; then
      fail "the program shows \"$(cat "$tmp/message")\" after $3"
    fi
    sleep 0.3
    label=$(ui text "$caption" "$issue_label" 2>/dev/null) || true
  done
}

close_program() {
  ui close "$caption" >/dev/null || fail "could not close the main window"
  wait_for_exit "the close" "$run/program.log"
}

# httpcheck_run NAME URL: httpcheck against URL, its output in $out/httpcheck-NAME.txt; its
# exit code in httpcheck_code.
httpcheck_run() {
  httpcheck_code=0
  wine "$httpcheck" "$2" >"$out/httpcheck-$1.txt" 2>&1 || httpcheck_code=$?
  tr -d '\r' <"$out/httpcheck-$1.txt" >"$tmp/httpcheck.txt"
}

# plain_requests: the requests that the plain-http server on the fallback address answered (a
# TLS handshake there is no request: nginx logs it without a method).
plain_requests() { grep -E '^(GET|POST|HEAD) ' "$fallback_log" || true; }

# expect_refused CERTIFICATE WHAT: with nginx serving CERTIFICATE, httpcheck and the program
# refuse the service: the program shows its message and ends, no request reaches the service,
# and none goes to the plain-http service on the fallback address either.
expect_refused() {
  echo "$2"
  stop_nginx
  serve_fallback=1
  start_nginx "$1"
  httpcheck_run "$1" "$base/appinit.php"
  if [[ $httpcheck_code -ne 1 ]] || ! grep -qx 'init: failed' "$tmp/httpcheck.txt"; then
    cat "$tmp/httpcheck.txt" >&2
    fail "httpcheck accepted $2"
  fi
  local mark message attempts
  mark=$(log_length)
  attempts=$(wc -l <"$fallback_log")
  start_program "$1"
  message=$(ui message-box --caption "$caption" --timeout "$start_timeout_s") ||
    fail "no message box within $start_timeout_s s with $2"
  [[ -z $(plain_requests) ]] || fail "the program fell back to plain http: $(plain_requests | head -n 1)"
  [[ $message == "$init_failed" ]] || fail "the program says \"$message\" with $2, expected \"$init_failed\""
  screenshot "$1"
  ui message-box --caption "$caption" --press ok --timeout 5 >/dev/null || fail "could not press OK"
  wait_for_exit "the message" "$run/program.log"
  [[ -z $(log_lines_since "$mark" '^POST ') ]] || fail "a request went through despite $2"
  attempts=$(($(wc -l <"$fallback_log") - attempts))
  echo "  \"$message\"; no request reached the service, none went to the plain-http fallback" \
    "($attempts TLS handshake(s) there failed)"
}

# --- the run -----------------------------------------------------------------------------------

for port in "$https_port" "${instance_ports[@]}" "$fallback_port"; do
  ! listening "$port" || fail "something already listens on 127.0.0.1:$port"
done
k3_use_display || fail "Xvfb did not start"
rm -rf "$out"
mkdir -p "$out" "$tmp" "$certs" "$nginx_dir"
: >"$service_log"
: >"$access_log"
: >"$fallback_log"

# Instances that share a call-key secret accept each other's handshakes, so that nginx may send
# a call to another instance than its handshake, as the deployment does.
"$k3drawd" serve --help 2>&1 | grep -q -- '--key-secret-file' ||
  fail "k3drawd serve has no --key-secret-file: its instances cannot share call keys behind nginx"
shared_key_options=(--key-secret-file "$out/call-key.secret")

echo "a test authority, trusted in the prefix $prefix only"
k3_prepare_prefix
make_authority trusted
make_authority untrusted
make_server_certificate trusted wrong-name draws.example.com 'DNS:draws.example.com'
trust_authority trusted

# Yesterday's draws in Beijing: every next draw is past due, so the program polls every 6 s
# and shows each draw the test adds without waiting for the timetable.
day=$(TZ=Asia/Shanghai date -d yesterday +%Y%m%d)
import_history "$day" 50
start_instance "${instance_ports[0]}"
start_instance "${instance_ports[1]}"
[[ -s $out/call-key.secret ]] || fail "k3drawd --key-secret-file wrote no call-key secret"
echo "the two k3drawd share one call-key secret"
start_nginx trusted
echo "nginx on $base in front of k3drawd on ports ${instance_ports[*]}"

echo "httpcheck: the program's client over https"
mark=$(log_length)
httpcheck_run https "$base/to-https/appinit.php"
[[ $httpcheck_code -eq 0 ]] || { cat "$tmp/httpcheck.txt" >&2; fail "httpcheck over https failed"; }
grep -qx "newestIssue: ${day}050" "$tmp/httpcheck.txt" || fail "httpcheck read no newest issue ${day}050"
grep -qx "drawUrl: $base/" "$tmp/httpcheck.txt" || fail "the draw address is not kept on https"
log_lines_since "$mark" '^GET /newphase 200 .* gzip=[0-9.]+ tls=TLSv1\.[23]' | grep -q . ||
  fail "nginx sent the newest issue uncompressed or not over TLS 1.2/1.3"
echo "  calls over TLS, the newest issue compressed by nginx and decoded"

httpcheck_run to-http "$base/to-http/appinit.php"
if [[ $httpcheck_code -ne 1 ]] || ! grep -qx 'init: failed' "$tmp/httpcheck.txt"; then
  cat "$tmp/httpcheck.txt" >&2
  fail "a redirect from https to http was followed"
fi
echo "  a redirect from https to a plain-http k3drawd is refused (its address would answer)"

echo "the program loads over https through a moved init address"
mark=$(log_length)
started=$(seconds)
start_program load
expect_issue 050 "$start_timeout_s" "the start"
echo "  loaded $(elapsed_since "$started") s after the start, 050 shown"
log_lines_since "$mark" '^POST /appinit\.php 308 ' | grep -q . || fail "the init address was not redirected"
log_lines_since "$mark" '^POST /moved/appinit\.php 200 ' | grep -q . || fail "the redirect was not followed"
log_lines_since "$mark" 'tls=-' | grep -q . && fail "a request of the program came without TLS"
screenshot loaded

echo "new draws arrive"
add_draw 051 1,2,3
expect_issue 051 "$new_draw_limit_s" "the draw 051 was added"
echo "  051 shown"

echo "one k3drawd killed mid-run"
# The instance that answered last, so that the program's next calls would go there.
victim=$(grep -o 'upstream=127\.0\.0\.1:[0-9]*' "$access_log" | tail -n 1 | cut -d: -f2)
[[ -n ${instance_pids[$victim]:-} ]] || fail "no instance of the test answered the last request"
survivor=${instance_ports[0]}
[[ $survivor != "$victim" ]] || survivor=${instance_ports[1]}
mark=$(log_length)
# Quietly: bash reports a child that a signal ended.
{
  kill -KILL "${instance_pids[$victim]}"
  wait "${instance_pids[$victim]}" || true
} 2>/dev/null
unset "instance_pids[$victim]"
add_draw 052 4,5,6
expect_issue 052 "$new_draw_limit_s" "the draw 052 was added with the instance on $victim killed"
add_draw 053 6,6,1
expect_issue 053 "$new_draw_limit_s" "the draw 053 was added with the instance on $victim killed"
log_lines_since "$mark" " 200 upstream=127\.0\.0\.1:$survivor " | grep -q . ||
  fail "no reply of the other instance after the kill"
log_lines_since "$mark" " 200 upstream=127\.0\.0\.1:$victim " | grep -q . && fail "nginx answered from the killed instance"
echo "  052 and 053 shown, served by the instance on $survivor"
screenshot after-kill
close_program

echo "the service announces an update"
mkdir -p "$out/release"
cp "$next_program" "$out/release/$exe_name"
"$k3sign" sign --key "$signing_key" --version "$next_version" "$out/release/$exe_name" >/dev/null ||
  fail "k3sign could not sign the release"
stop_instance "$survivor"
for port in "${instance_ports[@]}"; do
  start_instance "$port" --announce-version "$next_version" --release "$out/release/$exe_name"
done

expect_refused untrusted "a certificate from an authority the prefix does not trust"
expect_refused wrong-name "a certificate from the trusted authority for another name (draws.example.com)"

echo "the update over https"
stop_nginx
# The new build has the default init address: it must not load.
serve_fallback=0
start_nginx trusted
mark=$(log_length)
start_program update
message=$(ui message-box --caption "$caption" --timeout "$start_timeout_s") || fail "no update offer"
[[ $message == "$offer" ]] || fail "the program says \"$message\", expected the update offer"
ui message-box --caption "$caption" --press ok --timeout 5 >/dev/null || fail "could not press OK"
wait_for_exit "OK" "$run/program.log"
deadline=$(deadline_in "$update_timeout_s")
until cmp -s "$next_program" "$run/$exe_name"; do
  before_deadline "$deadline" || fail "the program was not replaced by the new build within $update_timeout_s s"
  sleep 0.2
done
download=$(log_lines_since "$mark" '^GET /download/.* (200|206) .*tls=TLSv1\.[23]')
[[ -n $download ]] || fail "the update did not come through nginx over TLS"
echo "$download" | grep -q 'gzip=-' || fail "nginx compressed the update download"
echo "  the program file is now the new build, downloaded over https ($(echo "$download" | head -n 1 | awk '{print $NF}'))"
# The new build asks its own init address, which this test does not serve.
end_wine

echo "PASS"
