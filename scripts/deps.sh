#!/usr/bin/env bash
# Installs what building, running and testing Tramelia needs on Debian 12, and nothing when all
# of it is there already. Safe to run again; needs root (or sudo) only when something is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config git
    libjpeg62-turbo-dev libpng-dev libxml2-dev libxml2-utils nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev
    xvfb xauth openbox xdotool imagemagick libjpeg-turbo-progs time
    dbus dbus-x11 at-spi2-core libatk-adaptor python3-pyatspi locales desktop-file-utils appstream
    x11-utils x11-xserver-utils
    chromium fonts-noto-color-emoji
    libcairo2-dev libpango1.0-dev fonts-dejavu-core poppler-utils
    clang-16 libclang-rt-16-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js: the machine's own node (20 or newer) is used when present; otherwise Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
