#!/usr/bin/env bash
# Builds the tests of the code that works on threads (the background runner,
# the document source that readers share, the page view's render workers,
# the viewer tab with its finder, the catalogue searches) with
# ThreadSanitizer into build-tsan/ and runs them offscreen. Any race report
# fails the run.
#
# usage: scripts/tsan.sh
#
# Qt itself is not instrumented, so what it hands from one thread to another
# (posted events, queued signals) is invisible to the sanitizer; the few
# reports that follow from that alone are suppressed in scripts/tsan.supp,
# each with its reason. Everything of ours stays checked.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(test_background test_document_source test_pdf_document test_page_view
    test_page_view_quit test_book_tab test_tree test_search_quit)

bash scripts/deps.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_TSAN=ON \
    -DPELK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-tsan -j "$(nproc)" --target "${tests[@]}"

export QT_QPA_PLATFORM=offscreen
# Qt is not built with the sanitizer: what its own code reads and writes
# (the copies and frees of implicitly shared data, its thread pool's work) is
# not checked, since the atomics that order it are invisible; our code is.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$PWD/scripts/tsan.supp"
# The sanitizer slows our code five- to fifteenfold, so the two tests that
# time how long the GUI thread stays busy while a huge document opens would
# measure the sanitizer; they run in the other passes.
timed='*LeavesTheGuiThreadFree:*OpensWhileTheWindowGoesOn'

status=0
for test in "${tests[@]}"; do
    echo "== $test"
    if ! "build-tsan/tests/$test" --gtest_brief=1 --gtest_filter="-$timed" \
        >"build-tsan/$test.log" 2>&1; then
        echo "$test: FAILED, see build-tsan/$test.log" >&2
        status=1
    fi
done
exit $status
