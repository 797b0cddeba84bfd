#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: a release build against SQLite, a
# private Firebird 3 server and a private PostgreSQL server on loopback, then the same tests
# under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

./scripts/install-deps.sh

FB_ROOT=$(mktemp -d /tmp/sentinela-fb.XXXXXX)
PG_ROOT=$(mktemp -d /tmp/sentinela-pg.XXXXXX)
stop_servers() {
  $SUDO ./scripts/firebird-test-server.sh stop "$FB_ROOT" || true
  $SUDO ./scripts/postgresql-test-server.sh stop "$PG_ROOT" || true
}
trap stop_servers EXIT
eval "$($SUDO ./scripts/firebird-test-server.sh start "$FB_ROOT")"
eval "$($SUDO ./scripts/postgresql-test-server.sh start "$PG_ROOT")"

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release --output-on-failure -j"$JOBS"

# A fixed seed and a fixed number of inputs: the same inputs on every machine, so that a run
# never fails by chance (a new input that finds a fault is found the same way again).
FUZZ_RUNS=${SENTINELA_FUZZ_RUNS:-300000}
echo "== Fuzz harness of the application-server client: built with clang's libFuzzer, every seed"
echo "   once, then $FUZZ_RUNS inputs grown from the seeds (fixed random seed)"
CC=clang-14 CXX=clang++-14 cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/fuzz -j"$JOBS"
FUZZ_CORPUS=$(mktemp -d /tmp/sentinela-fuzz.XXXXXX)
cp fuzz/sementes/* "$FUZZ_CORPUS"/
ASAN_OPTIONS=detect_leaks=1 build/fuzz/appserver_fuzz -runs=0 fuzz/sementes/*
ASAN_OPTIONS=detect_leaks=1 build/fuzz/appserver_fuzz -seed=20261230 -runs="$FUZZ_RUNS" \
  -dict=fuzz/json.dict -max_len=65536 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ "$FUZZ_CORPUS"
rm -rf "$FUZZ_CORPUS"
echo "== Fuzz harness of the web reader's request parameters: every seed once, then $FUZZ_RUNS inputs"
FUZZ_CORPUS=$(mktemp -d /tmp/sentinela-fuzz.XXXXXX)
cp fuzz/sementes_consulta/* "$FUZZ_CORPUS"/
ASAN_OPTIONS=detect_leaks=1 build/fuzz/consulta_fuzz -runs=0 fuzz/sementes_consulta/*
ASAN_OPTIONS=detect_leaks=1 build/fuzz/consulta_fuzz -seed=20261230 -runs="$FUZZ_RUNS" \
  -dict=fuzz/consulta.dict -max_len=4096 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ "$FUZZ_CORPUS"
rm -rf "$FUZZ_CORPUS"

echo "== AddressSanitizer + UBSan build and tests"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DSENTINELA_SANITIZE=ON -DSENTINELA_BENCHMARKS=OFF
cmake --build build/asan -j"$JOBS"
# intercept_tls_get_addr=0: see tests/common/SanitizerOptions.cpp (also built into every test).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_init_order=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp
ctest --test-dir build/asan --output-on-failure -j"$JOBS"
echo "== All tests passed"
