#!/usr/bin/env bash
# Drives the live monitor on a real X display as a user would, with xdotool, and saves what the
# screen shows: on an SQLite log and, when the test servers are there
# (scripts/firebird-test-server.sh and scripts/postgresql-test-server.sh export SENTINELA_FB_*
# and SENTINELA_PG_*), on a Firebird log and on a PostgreSQL log.
#
#   tests/windows/monitor/monitor-xvfb.sh [build folder] [picture folder]
#
# Uses DISPLAY when set (an Xvfb of 1280x1024 or more), else starts an Xvfb of its own on :99.
# Defaults: build/release and docs/images. Pictures, for each kind K (sqlite, firebird, postgresql):
#   monitor-K-resumido.png   the summary form as it opens
#   monitor-K-completo.png   the complete form after "Completo" and "Atualizar Log"
#   monitor-K-filtro.png     the window 900 wide, a row of the complete grid clicked at the
#                            left, the grid scrolled to its right end, "erro" typed in the
#                            filter edit of its last column
# and, on SQLite: monitor-lista-modulos.png (the module list just opened, then two items
# ticked by clicking them: monitor-lista-marcada.png), monitor-linha-de-estado.png (the footer
# and the status line), monitor-pausado.png (the refresh paused) and monitor-rolagem.png (the
# complete grid after Ctrl+End, timed refreshes, Ctrl+Home and more refreshes),
# configconexao-falha.png (the connection dialog's test of a database that cannot be opened)
# and monitor-sem-conexao.png (the monitor after "Ok" on those settings); on PostgreSQL:
# configconexao-postgresql.png (the connection dialog with the PostgreSQL item chosen and the
# server's settings typed), configconexao-postgresql-teste.png (its "Testar Conexão" answered)
# and monitor-postgresql-reaberto.png (the monitor after "Ok", on the connection it reopened).
# Look at every picture before trusting it.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD=${1:-build/release}
OUT=$(realpath -m "${2:-docs/images}")
mkdir -p "$OUT"
for tool in xdotool import convert; do
  command -v "$tool" > /dev/null || { echo "missing $tool (scripts/install-deps.sh)"; exit 1; }
done

WORK=$(mktemp -d /tmp/monitor-xvfb.XXXXXX)
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2> /dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :99 -screen 0 1280x1024x24 > "$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:99
  for _ in $(seq 1 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
fi
# The program keeps its configuration document beside itself: a copy of its own, away from the
# tests' folder.
cp "$BUILD/tests/windows/monitor/monitor_ao_vivo" "$WORK/"

declare -A AT
# Starts the monitor on a log and reads where its controls are.
start() {
  : > "$WORK/map"
  "$WORK/monitor_ao_vivo" "$@" > "$WORK/map" 2> "$WORK/app.log" &
  APP_PID=$!
  for _ in $(seq 1 300); do grep -q '^pronto' "$WORK/map" && break; sleep 0.1; done
  grep -q '^pronto' "$WORK/map" || { cat "$WORK/app.log"; echo "the monitor did not open"; exit 1; }
  read_map
}
read_map() {
  while read -r name x y w h; do
    [ -z "${w:-}" ] && continue
    AT[$name]="$x $y $w $h"
  done < "$WORK/map"
}
# Waits for the n-th "dialogo" line: the connection dialog is open and mapped.
wait_dialog() {
  for _ in $(seq 1 100); do [ "$(grep -c '^dialogo' "$WORK/map")" -ge "$1" ] && break; sleep 0.1; done
  read_map
}
# Closes the monitor as a user does (Escape), which also writes its document; the Firebird
# client library catches SIGTERM, so a monitor that does not close is killed.
stop() {
  click stbEstado
  xdotool key Escape
  for _ in $(seq 1 50); do kill -0 "$APP_PID" 2> /dev/null || break; sleep 0.1; done
  kill -KILL "$APP_PID" 2> /dev/null || true
  wait "$APP_PID" 2> /dev/null || true
  APP_PID=""
}
# Clicks the middle of a control, or a point at an offset from its top left.
click() {
  read -r x y w h <<< "${AT[$1]}"
  local px=$((x + ${2:-$((w / 2))})) py=$((y + ${3:-$((h / 2))}))
  xdotool mousemove "$px" "$py" click 1
}
shot() { import -window root -crop "${2:-1280x800+0+0}" +repage "$OUT/$1"; }
# The crop of the connection dialog, with a margin for the message box that may lie over it.
dialog_crop() {
  read -r x y w h <<< "${AT[frmConfigConexao]}"
  echo "$((w + 160))x$((h + 120))+$((x > 80 ? x - 80 : 0))+$((y > 60 ? y - 60 : 0))"
}
# Types into an edit, replacing what it holds.
type_into() {
  click "$1"
  xdotool key ctrl+a type --delay 20 "$2"
}

run_kind() {
  local kind=$1
  shift
  start "$@"
  sleep 1
  shot "monitor-$kind-resumido.png"
  click rgblogItem0
  click jvbtbtnatualizalog
  sleep 1.5
  shot "monitor-$kind-completo.png"
  # The filter row of a grid scrolled to the side, as a user types in it: the window made
  # narrower than the grid, a row clicked at the left, the grid scrolled to its right end by
  # the wheel over its scroll bar, "erro" typed in the filter edit of the last column.
  local win
  win=$(xdotool search --onlyvisible --name "Monitor do Log" | head -1)
  xdotool windowsize "$win" 900 800
  sleep 0.5
  click gdrMonitorCompleto 60 30
  read_map
  read -r bx by bw bh <<< "${AT[gdrMonitorCompletoRolagem]}"
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click --repeat 15 --delay 30 5
  sleep 0.3
  read_map
  click cxcltipoFiltro
  xdotool type --delay 20 erro
  sleep 0.5
  shot "monitor-$kind-filtro.png" 900x800+0+0
  xdotool key ctrl+a BackSpace
  xdotool windowsize "$win" 1280 800
  sleep 0.5
  read_map
  if [ "$kind" = sqlite ]; then
    read -r lx ly _ _ <<< "${AT[cbbModulos]}"
    click cbbModulos
    sleep 0.7
    shot monitor-lista-modulos.png "560x200+$((lx - 20))+$((ly - 30))"
    # The open list lies over its box, one item every 21 pixels.
    xdotool mousemove $((lx + 80)) $((ly + 12 + 42)) click 1
    sleep 0.2
    xdotool mousemove $((lx + 14)) $((ly + 12 + 21)) click 1
    sleep 0.5
    shot monitor-lista-marcada.png "560x200+$((lx - 20))+$((ly - 30))"
    xdotool key Escape
    sleep 2.5
    shot monitor-linha-de-estado.png 1280x64+0+736
    click btnPausa
    sleep 0.5
    shot monitor-pausado.png 1280x800+0+0
    click btnPausa
    click gdrMonitorCompleto 300 60
    xdotool key ctrl+End
    sleep 0.2
    xdotool key End
    sleep 5
    xdotool key ctrl+Home
    sleep 5
    shot monitor-rolagem.png

    # A database that cannot be opened: the dialog's test, then "Ok".
    click btnConexao
    wait_dialog 1
    click edtDatabaseT
    xdotool key ctrl+a type --delay 20 "/pasta/que/nao/existe/log.db"
    click btnConexao  # the dialog's "Testar Conexão" (its map replaced the monitor's button)
    sleep 1
    shot configconexao-falha.png
    xdotool key Return
    sleep 0.5
    click btnClienteOk
    for _ in 1 2; do sleep 1; xdotool key Return; done
    sleep 3
    shot monitor-sem-conexao.png
  fi
  if [ "$kind" = postgresql ]; then
    # The dialog on the PostgreSQL connection: the kind chosen, the server's settings typed
    # again, the test, then "Ok", which reopens the monitor's connection.
    local host=$2 database=$3 user=$4 password=$5
    click btnConexao
    wait_dialog 1
    click rgbTipoBDItem5
    type_into edtHostT "$host"
    type_into edtDatabaseT "$database"
    type_into edtUsuarioT "$user"
    type_into edtSenhaT "$password"
    sleep 0.3
    shot configconexao-postgresql.png "$(dialog_crop)"
    click btnConexao  # the dialog's "Testar Conexão"
    sleep 1.5
    shot configconexao-postgresql-teste.png "$(dialog_crop)"
    xdotool key Return
    sleep 0.5
    click btnClienteOk
    sleep 4
    shot monitor-postgresql-reaberto.png
  fi
  stop
}

run_kind sqlite sqlite "$WORK/log.db"
if [ -n "${SENTINELA_FB_PORT:-}" ] && [ -n "${SENTINELA_FB_PASSWORD:-}" ]; then
  FB_DB="${SENTINELA_FB_DATA}/monitor-xvfb-$$.fdb"
  FB_TARGET="${SENTINELA_FB_HOST:-127.0.0.1}/${SENTINELA_FB_PORT}:$FB_DB"
  echo "create database '$FB_TARGET' user '${SENTINELA_FB_USER:-SYSDBA}' password '$SENTINELA_FB_PASSWORD' default character set UTF8; commit;" \
    | isql-fb -q
  run_kind firebird firebird "$FB_TARGET" "${SENTINELA_FB_USER:-SYSDBA}" "$SENTINELA_FB_PASSWORD"
else
  echo "no Firebird test server"
fi
if [ -n "${SENTINELA_PG_PORT:-}" ] && [ -n "${SENTINELA_PG_PASSWORD:-}" ]; then
  PG_DB="monitor_xvfb_$$"
  PGPASSWORD="$SENTINELA_PG_PASSWORD" psql -q -X -h "${SENTINELA_PG_HOST:-127.0.0.1}" -p "$SENTINELA_PG_PORT" \
    -U "${SENTINELA_PG_USER:-postgres}" -d postgres -c "create database $PG_DB encoding 'UTF8' template template0"
  run_kind postgresql postgresql "${SENTINELA_PG_HOST:-127.0.0.1}:${SENTINELA_PG_PORT}" "$PG_DB" \
    "${SENTINELA_PG_USER:-postgres}" "$SENTINELA_PG_PASSWORD"
else
  echo "no PostgreSQL test server"
fi
echo "pictures in $OUT"
