#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: made in a temporary folder, listening on a free
# loopback port and on a socket in that folder, with one empty database.
#   postgres_cluster.sh start STATE_DIR   starts it; STATE_DIR/uri holds the database's URI
#   postgres_cluster.sh stop STATE_DIR    stops it and removes its folder
#   postgres_cluster.sh pause STATE_DIR / resume STATE_DIR   stops and starts the same cluster
# The server refuses to run as root, so as root (CI) it runs as the postgres user, or nobody.
# Failing to start is a failure, never a skip: the tests of the PostgreSQL store need it.
set -euo pipefail

action=${1:?usage: postgres_cluster.sh start|stop|pause|resume STATE_DIR}
state=${2:?usage: postgres_cluster.sh start|stop|pause|resume STATE_DIR}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ -z $bindir || ! -x $bindir/initdb ]]; then
  echo "postgres_cluster: no PostgreSQL server in /usr/lib/postgresql (apt-get install postgresql)" >&2
  exit 1
fi

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u "$(cat "$state/owner")" -- "$@"
  else
    "$@"
  fi
}

pg_ctl_run() {
  local folder
  folder=$(cat "$state/folder")
  as_owner "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
    -o "-p $(cat "$state/port") -k $folder -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" "$@"
}

case $action in
  start)
    [[ -f $state/folder ]] && "$0" stop "$state" || true
    mkdir -p "$state"
    folder=$(mktemp -d /tmp/k3drawd-pg.XXXXXX)
    echo "$folder" >"$state/folder"
    owner=$(id -un)
    if [[ $(id -u) -eq 0 ]]; then
      owner=nobody
      id postgres >/dev/null 2>&1 && owner=postgres
      chown "$owner" "$folder"
    fi
    echo "$owner" >"$state/owner"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "$port" >"$state/port"
    as_owner "$bindir/initdb" -D "$folder/data" -U k3 --auth=trust -E UTF8 --locale=C >"$folder/initdb.log" 2>&1 || {
      cat "$folder/initdb.log" >&2
      exit 1
    }
    pg_ctl_run start >/dev/null || { cat "$folder/server.log" >&2; exit 1; }
    as_owner "$bindir/psql" -h "$folder" -p "$port" -U k3 -d postgres -qc "CREATE DATABASE k3test" >/dev/null
    echo "postgresql://k3@127.0.0.1:$port/k3test" >"$state/uri"
    echo "postgres_cluster: $(cat "$state/uri") in $folder as $owner"
    ;;
  pause)
    pg_ctl_run -m fast stop >/dev/null
    ;;
  resume)
    pg_ctl_run start >/dev/null
    ;;
  stop)
    [[ -f $state/folder ]] || exit 0
    folder=$(cat "$state/folder")
    pg_ctl_run -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
    rm -f "$state/folder" "$state/uri"
    ;;
  *)
    echo "postgres_cluster: unknown action $action" >&2
    exit 2
    ;;
esac
