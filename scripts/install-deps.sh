#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the workbench needs to build, run and test, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libudev-dev
    libmodbus-dev
    ser2net socat python3-serial
    clang libclang-rt-14-dev
    fonts-noto-cjk fonts-symbola
    xvfb xauth xdotool
    dbus-daemon at-spi2-core python3-pyatspi
    dpkg-dev file desktop-file-utils appstream lintian man-db groff-base
    python3 python3-junitparser
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
