#!/usr/bin/env bash
# The host test suite built and run under ThreadSanitizer (BUILD/tsan): the
# audio scheme's detached workers, the active-key lock, and the load test that
# runs hundreds of workers while the key changes. Any data race fails it.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
shift $(($# > 0 ? 1 : 0))  # the rest goes to the test program (a --gtest_filter, say)
TSAN_BUILD="$BUILD/tsan"
cmake -S . -B "$TSAN_BUILD" -G Ninja -DKORVEL_SANITIZE=thread -DKORVEL_BUILD_WINDOW=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null &&
  cmake --build "$TSAN_BUILD" -j "$(nproc)" --target korvel-host-tests korvel-hostctl || exit 2
mkdir -p "$TSAN_BUILD/test-results"
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
  "$TSAN_BUILD/tests/korvel-host-tests" --gtest_brief=1 "--gtest_output=xml:$TSAN_BUILD/test-results/tsan.xml" "$@"
