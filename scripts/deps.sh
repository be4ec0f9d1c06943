#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing PELK need,
# when any of them is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev adwaita-icon-theme
    qt6-translations-l10n
    libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
    libharfbuzz-dev libfreetype-dev libjpeg-dev libpng-dev libbrotli-dev zlib1g-dev
    libsqlite3-dev sqlite3 nettle-dev libssl-dev openssl
    python3
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-zenhei fp-utils libmspack-dev
    xvfb xauth poppler-utils ripgrep
    mupdf-tools
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
