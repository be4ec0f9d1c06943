#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs
# each for the given time.
#
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 60)
#   TARGET   branding, catalogue, document, help (default all four)
# The targets run one after another; with FUZZ_JOBS=N, N of them run side by
# side (each still for SECONDS of wall time, sharing the cores).
#
# Seeds come from fuzz/corpus/TARGET (read only); what the fuzzer adds goes to
# build-fuzz/corpus/TARGET, findings (crash-*, leak-*, timeout-*) to
# build-fuzz/findings/TARGET, the log to build-fuzz/logs/TARGET.log. A
# finding ends the run with status 1. To keep a finding as a test, fix it
# and copy the input into fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(branding catalogue document help)

bash scripts/deps.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        clang libclang-rt-dev
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELK_BUILD_FUZZ=ON -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

jobs=${FUZZ_JOBS:-1}

fuzz_one() {
    local target=$1
    local corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings" build-fuzz/logs
    echo "fuzz_$target: $seconds s, log build-fuzz/logs/$target.log"
    # Leaks are findings too; a slow input (10 s) or 2 GiB of memory is one.
    if ! build-fuzz/fuzz/fuzz_"$target" "$corpus" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 \
        >"build-fuzz/logs/$target.log" 2>&1; then
        echo "fuzz_$target: FINDING, see build-fuzz/logs/$target.log and $findings" >&2
        return 1
    fi
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/logs/$target.log" || true)"
}

status=0
pids=()
for target in "${targets[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
