#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    g++ cmake ninja-build pkg-config git ca-certificates \
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-qpa-plugins libgl-dev \
    libsqlite3-dev sqlite3 libzip-dev zip unzip libbenchmark-dev \
    xvfb xauth xdotool x11-utils poppler-utils fonts-liberation2 fonts-dejavu-core \
    hyperfine time ccache \
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libxlsxwriter-dev pxlib-dev clang libfuzzer-14-dev \
    python3-reportlab python3-openpyxl clang-format
