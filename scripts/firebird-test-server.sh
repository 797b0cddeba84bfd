#!/usr/bin/env bash
# Starts (or stops) a private Firebird 3 server on loopback for the tests.
#   firebird-test-server.sh start <root>   -> prints the environment the tests read
#   firebird-test-server.sh stop  <root>
#   firebird-test-server.sh kill  <root>   -> SIGKILL, as a crash leaves it (data kept)
#   firebird-test-server.sh restart <root> -> the same server again: port, password, data
# The server has its own port, its own security database and a random SYSDBA password.
set -euo pipefail
action=$1
root=$(realpath -m "$2")
FBLIB=/usr/lib/x86_64-linux-gnu/firebird/3.0

stop_server() {
  if [ -f "$root/server.pid" ]; then
    pid=$(cat "$root/server.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$root/server.pid"
  fi
}

start_server() {
  port=$(sed -n 's/^export SENTINELA_FB_PORT=//p' "$root/env" 2>/dev/null || true)
  [ -n "${port:-}" ] || port=$1
  FIREBIRD="$root/conf" FIREBIRD_LOCK="$root/lock" setpriv --reuid=firebird --regid=firebird --init-groups \
    /usr/sbin/firebird >> "$root/server.log" 2>&1 &
  echo $! > "$root/server.pid"
  for _ in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
    sleep 0.1
  done
}

if [ "$action" = stop ]; then
  stop_server
  exit 0
fi
if [ "$action" = kill ]; then
  if [ -f "$root/server.pid" ]; then
    pid=$(cat "$root/server.pid")
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$root/server.pid"
  fi
  exit 0
fi
if [ "$action" = restart ]; then
  stop_server
  start_server
  cat "$root/env"
  exit 0
fi

stop_server
rm -rf "$root"
mkdir -p "$root/conf" "$root/lock" "$root/data"
for f in firebird.conf databases.conf plugins.conf fbtrace.conf; do
  [ -f "/etc/firebird/3.0/$f" ] && cp "/etc/firebird/3.0/$f" "$root/conf/"
done
for l in plugins intl firebird.msg UDF lib; do ln -s "$FBLIB/$l" "$root/conf/$l"; done
cp /var/lib/firebird/3.0/system/security3.fdb "$root/conf/security3.fdb"

port=${FB_TEST_SERVER_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
cat >> "$root/conf/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/conf/security3.fdb
CONF
sed -i "s|^security.db.*|security.db = $root/conf/security3.fdb|" "$root/conf/databases.conf"
chown -R firebird:firebird "$root"
chmod 0777 "$root/data"

# The copied security database still has the package's SYSDBA password; set our own
# through the embedded engine before the server holds the file.
echo "alter user SYSDBA password '$password'; commit;" | \
  FIREBIRD="$root/conf" FIREBIRD_LOCK="$root/lock" setpriv --reuid=firebird --regid=firebird --init-groups \
  isql-fb -q -user SYSDBA "$root/conf/security3.fdb" > "$root/alter.log" 2>&1
if [ -s "$root/alter.log" ]; then cat "$root/alter.log" >&2; exit 1; fi

start_server "$port"

cat > "$root/env" <<ENV
export SENTINELA_FB_HOST=127.0.0.1
export SENTINELA_FB_PORT=$port
export SENTINELA_FB_USER=SYSDBA
export SENTINELA_FB_PASSWORD=$password
export SENTINELA_FB_DATA=$root/data
ENV
cat "$root/env"
