#!/usr/bin/env bash
# Installs every Debian package the build, the tools, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  cmake g++ make pkg-config python3
  qt6-base-dev qt6-tools-dev qt6-l10n-tools libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc libqt6sql6-psql
  libqt6opengl6-dev qt6-translations-l10n
  firebird3.0-server firebird3.0-utils firebird-dev postgresql
  unixodbc-dev tdsodbc libsqliteodbc libsqlite3-dev libpq-dev libsodium-dev
  xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core poppler-utils util-linux iproute2 procps
  libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
