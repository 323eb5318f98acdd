#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests: initdb into a new
# temporary folder, listening only on a Unix socket in that folder.
#
#   eval "$(scripts/test-server.sh start)"   # exports TENDRIX_TEST_SERVER and TENDRIX_TEST_SERVER_DIR
#   ctest --test-dir build ...
#   scripts/test-server.sh stop "$TENDRIX_TEST_SERVER_DIR"
#
# The server refuses to run as root; as root the cluster belongs to the
# unprivileged user "postgres" (made by the postgresql package) or "nobody".
set -euo pipefail

bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  command -v initdb >/dev/null && { dirname "$(command -v initdb)"; return; }
  echo "test-server.sh: no initdb found (install the postgresql package)" >&2
  exit 1
}

# Who owns the cluster when this runs as root.
owner() {
  if id -u postgres >/dev/null 2>&1; then echo postgres; else echo nobody; fi
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$(owner)" -- "$@"
  else
    "$@"
  fi
}

start() {
  local bin dir
  bin=$(bindir)
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tendrix-pg-XXXXXX")
  chmod 755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown "$(owner)" "$dir"
  fi
  as_owner "$bin/initdb" -D "$dir/data" -U tendrix -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses='' -c max_connections=200" start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  "$bin/createdb" -h "$dir" -U tendrix tendrix
  echo "export TENDRIX_TEST_SERVER_DIR='$dir'"
  echo "export TENDRIX_TEST_SERVER='host=$dir user=tendrix dbname=tendrix'"
}

stop() {
  local dir=${1:?which cluster: the folder start printed}
  [ -d "$dir/data" ] || return 0
  as_owner "$(bindir)/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-${TENDRIX_TEST_SERVER_DIR:-}}" ;;
  *)
    echo "usage: $0 start | stop DIR" >&2
    exit 2
    ;;
esac
