#!/usr/bin/env bash
# Sets up what the reader needs, builds only the reader, pelk-tool, the
# sample library packed into build/bin and the desktop entry, and starts the
# reader on the sample library. The tests, benchmarks and fuzz support are
# the test command's (scripts/test.sh), which shares build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --reader
# A new build folder leaves the tests and benchmarks out (their packages
# may not be installed); one the test command configured keeps its options,
# as the targets named below are all that is built either way.
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_TESTS=OFF \
        -DPELK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target pelk pelk-tool sample-library desktop-entry
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display. To run the reader on a virtual display:" >&2
    echo "  xvfb-run -a -s '-screen 0 1600x1000x24' build/bin/pelk" >&2
    exit 1
fi
exec build/bin/pelk "$@"
