#!/usr/bin/env bash
# Sets everything up, builds and runs every test; then builds every test
# again with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-sanitize/) and runs them all, the windows offscreen: any finding
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j "$(nproc)")

# -O1 keeps the sanitized build quick to compile and still fast to run, and
# line tables (-g1) are all its stack traces need: full debug information
# made a third of its compile time. Only the tests and what they need are
# built (pelk_sanitize_tests): no benchmarks, no reader, no package.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_SANITIZE=ON \
    -DPELK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target pelk_sanitize_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The package's check (label package) is the first pass's: it makes the
# package of the reader, which this pass does not build.
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)" -LE package)
