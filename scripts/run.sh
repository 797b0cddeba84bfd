#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the library and runs the main job on the embedded
# default: sample runs recorded through the library's exports into an SQLite log, then shown.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENTINELA_BENCHMARKS=OFF
cmake --build build/release -j"$(nproc)" --target sentinela-demo
mkdir -p out
exec ./build/release/tools/sentinela-demo demo out/sentinela-demo.db "$@"
