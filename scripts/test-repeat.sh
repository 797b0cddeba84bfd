#!/usr/bin/env bash
# Runs the whole suite N times in a row (default 10), the release build then the ASan build each
# time, on one private Firebird and one private PostgreSQL server, and stops at the first failure.
# Builds first; run ./scripts/test.sh once before on a fresh machine (packages, build folders).
#   scripts/test-repeat.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
runs=${1:-10}
FB_ROOT=$(mktemp -d /tmp/sentinela-fb.XXXXXX)
PG_ROOT=$(mktemp -d /tmp/sentinela-pg.XXXXXX)
stop_servers() {
  $SUDO ./scripts/firebird-test-server.sh stop "$FB_ROOT" || true
  $SUDO ./scripts/postgresql-test-server.sh stop "$PG_ROOT" || true
  $SUDO rm -rf "$FB_ROOT" "$PG_ROOT"
}
trap stop_servers EXIT
eval "$($SUDO ./scripts/firebird-test-server.sh start "$FB_ROOT")"
eval "$($SUDO ./scripts/postgresql-test-server.sh start "$PG_ROOT")"

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
cmake --build build/release -j"$JOBS" > /dev/null
cmake --build build/asan -j"$JOBS" > /dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_init_order=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp
log=$(mktemp /tmp/sentinela-repeat.XXXXXX)
for i in $(seq "$runs"); do
  start=$(date +%s)
  results=""
  for build in release asan; do
    if ! ctest --test-dir "build/$build" -j"$JOBS" --output-on-failure > "$log" 2>&1; then
      cat "$log"
      echo "run $i of $runs: the $build suite failed"
      exit 1
    fi
    results+="$build: $(grep -o '[0-9]*% tests passed.*' "$log") "
  done
  echo "run $i of $runs: ${results}($(( $(date +%s) - start )) s)"
done
rm -f "$log"
echo "$runs runs in a row green"
