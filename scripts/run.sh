#!/usr/bin/env bash
# Sets everything up and starts the reader on the bundled sample library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display. To run the reader on a virtual display:" >&2
    echo "  xvfb-run -a -s '-screen 0 1600x1000x24' build/bin/pelk" >&2
    exit 1
fi
exec build/bin/pelk "$@"
