#!/usr/bin/env bash
# Starts (or stops) a private PostgreSQL server on loopback for the tests.
#   postgresql-test-server.sh start <root>   -> prints the environment the tests read
#   postgresql-test-server.sh stop  <root>
#   postgresql-test-server.sh kill  <root>   -> immediate shutdown, as a crash leaves it (data kept)
#   postgresql-test-server.sh restart <root> -> the same server again: port, password, data
# The server has its own data folder, its own port and a random password for "postgres".
set -euo pipefail
action=$1
root=$(realpath -m "$2")
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_postgres() { setpriv --reuid=postgres --regid=postgres --init-groups "$@"; }

stop_server() {
  if [ -f "$root/data/postmaster.pid" ]; then
    as_postgres "$PGBIN/pg_ctl" -D "$root/data" -m fast -w stop > /dev/null 2>&1 || true
  fi
}

start_server() {
  as_postgres "$PGBIN/pg_ctl" -D "$root/data" \
    -o "-p $1 -k $root -c listen_addresses=127.0.0.1 -c max_connections=300 -c fsync=off" \
    -l "$root/server.log" -w start > /dev/null
}

if [ "$action" = stop ]; then
  stop_server
  exit 0
fi
if [ "$action" = kill ]; then
  if [ -f "$root/data/postmaster.pid" ]; then
    as_postgres "$PGBIN/pg_ctl" -D "$root/data" -m immediate -w stop > /dev/null 2>&1 || true
  fi
  exit 0
fi
if [ "$action" = restart ]; then
  stop_server
  start_server "$(sed -n 's/^export SENTINELA_PG_PORT=//p' "$root/env")"
  cat "$root/env"
  exit 0
fi

stop_server
rm -rf "$root"
mkdir -p "$root"
port=${PG_TEST_SERVER_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" > "$root/pwfile"
chown -R postgres:postgres "$root"
chmod 0700 "$root"
as_postgres "$PGBIN/initdb" -D "$root/data" -U postgres --pwfile="$root/pwfile" -A scram-sha-256 -E UTF8 \
  --locale=C.UTF-8 > "$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; exit 1; }
rm -f "$root/pwfile"
# Tests run many connections side by side; fsync off keeps a throwaway cluster fast (a killed server process still loses nothing).
start_server "$port"

cat > "$root/env" <<ENV
export SENTINELA_PG_HOST=127.0.0.1
export SENTINELA_PG_PORT=$port
export SENTINELA_PG_USER=postgres
export SENTINELA_PG_PASSWORD=$password
ENV
cat "$root/env"
