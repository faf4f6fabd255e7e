#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan, in BUILD/fuzz) and runs each
# for a bounded time, starting from its committed seed corpus.
#
#   tools/fuzz.sh BUILD SECONDS_PER_TARGET [JUNIT_REPORT]
#
# New inputs that a run finds go to BUILD/fuzz/corpus/TARGET, never into the
# committed corpus; a crash leaves its input as BUILD/fuzz/artifacts/TARGET-*,
# which the target program replays when given it as its only argument.
# Exits non-zero when any target found a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
SECONDS_PER_TARGET="${2:-60}"
REPORT="${3:-}"
# Absolute: some targets work in a scratch directory of their own.
FUZZ_BUILD="$(mkdir -p "$BUILD/fuzz" && cd "$BUILD/fuzz" && pwd)"

if ! { cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DKORVEL_SANITIZE=address -DKORVEL_BUILD_FUZZ=ON -DKORVEL_BUILD_WINDOW=OFF \
         -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null &&
       cmake --build "$FUZZ_BUILD" -j "$(nproc)"; }; then
  echo "fuzz: build failed" >&2
  exit 2
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$FUZZ_BUILD/artifacts" "$FUZZ_BUILD/logs"

failed=0
cases=""
for seeds in "$PWD"/fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  program="$FUZZ_BUILD/fuzz/${target}_fuzz"
  log="$FUZZ_BUILD/logs/$target.log"
  mkdir -p "$FUZZ_BUILD/corpus/$target"
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  start=$(date +%s)
  "$program" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BUILD/artifacts/$target-" "$FUZZ_BUILD/corpus/$target" "$seeds" >"$log" 2>&1
  status=$?
  took=$(($(date +%s) - start))
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$log" | sed "s/^/  /"
  if ((status != 0)); then
    failed=1
    echo "fuzz: $target FAILED (exit $status); last lines of $log:" >&2
    tail -n 40 "$log" >&2
    detail="$(tail -n 40 "$log" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')"
    cases+="<testcase classname=\"fuzz\" name=\"$target\" time=\"$took\"><failure message=\"exit status $status\">$detail</failure></testcase>"
  else
    cases+="<testcase classname=\"fuzz\" name=\"$target\" time=\"$took\"/>"
  fi
done

if [[ -n "$REPORT" ]]; then
  echo "<testsuites><testsuite name=\"fuzz-smoke\">$cases</testsuite></testsuites>" >"$REPORT"
fi
exit $failed
