#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into
# build/: the reader (its installation directory is build/bin), the tests,
# the benchmarks. The tests and benchmarks are asked for by name, as
# scripts/run.sh may have made build/ without them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_BUILD_TESTS=ON \
    -DPELK_BUILD_BENCH=ON
cmake --build build -j "$(nproc)"
