#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the library and runs the main job on the embedded
# default: sample runs recorded through the library's exports into an SQLite log, then the live
# monitor opened on it (ONDAbreMenu). Without a display the monitor is drawn off screen and
# saved as out/monitor.png.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENTINELA_BENCHMARKS=OFF
cmake --build build/release -j"$(nproc)" --target sentinela
mkdir -p out
exec ./build/release/tools/sentinela monitor sqlite:out/sentinela.db --screenshot out/monitor.png "$@"
