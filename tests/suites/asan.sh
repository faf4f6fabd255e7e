#!/usr/bin/env bash
# The host test suite built and run under AddressSanitizer with
# UndefinedBehaviorSanitizer (BUILD/asan): any memory error, leak or undefined
# behaviour fails it.
set -uo pipefail
cd "$(dirname "$0")/../.."
ASAN_BUILD="$KORVEL_BUILD_DIR/asan"
cmake -S . -B "$ASAN_BUILD" -G Ninja -DKORVEL_SANITIZE=address -DKORVEL_BUILD_WINDOW=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null &&
  cmake --build "$ASAN_BUILD" -j "$(nproc)" --target korvel-host-tests korvel-hostctl || exit 2
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  "$ASAN_BUILD/tests/korvel-host-tests" --gtest_brief=1 "--gtest_output=xml:$RESULTS/asan.xml"
