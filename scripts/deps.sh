#!/usr/bin/env bash
# Installs the Debian packages PELK needs, when any of them is missing. Runs
# apt-get as root, or through sudo.
#   deps.sh           what building, running and testing need
#   deps.sh --reader  only what building and running the reader needs
set -euo pipefail

# The reader: compiler and build tools, Qt, MuPDF and the libraries it was
# built against, SQLite, Nettle; the interface font (the sample library is
# typeset with it too), Qt's Chinese texts and icons, the help compiler.
reader_packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev adwaita-icon-theme
    qt6-translations-l10n
    libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
    libharfbuzz-dev libfreetype-dev libjpeg-dev libpng-dev libbrotli-dev zlib1g-dev
    libsqlite3-dev nettle-dev
    fonts-wqy-zenhei fp-utils libmspack-dev
)
# The tests, benchmarks and the package check: GoogleTest and Google
# Benchmark, the command-line tools the tests compare with, a virtual
# display, and what makes and checks the Debian package.
test_packages=(
    git python3 sqlite3 libssl-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth poppler-utils ripgrep
    mupdf-tools
    dpkg-dev file lintian appstream desktop-file-utils
)

packages=("${reader_packages[@]}")
if [ "${1:-}" != --reader ]; then
    packages+=("${test_packages[@]}")
fi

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
