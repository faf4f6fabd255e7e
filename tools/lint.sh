#!/usr/bin/env bash
# clang-tidy (.clang-tidy) and cppcheck (.cppcheck-suppressions) over the host
# and shell sources. Any finding fails: fix it, or suppress it where it is
# wrong with a comment that says why.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
LINT_BUILD="$BUILD/lint"

# Configuring is enough: clang-tidy needs the compile commands and the
# generated headers, not the programs (nor the page build).
cmake -S . -B "$LINT_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVEL_BUILD_WEB=OFF -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null || exit 2

status=0
echo "lint: clang-tidy"
run-clang-tidy -quiet -p "$LINT_BUILD" -j "$(nproc)" "$PWD/src/" >"$LINT_BUILD/clang-tidy.log" 2>&1
tidy=$?
# run-clang-tidy's exit status alone misses findings in some versions.
if ((tidy != 0)) || grep -qE '(warning|error): ' "$LINT_BUILD/clang-tidy.log"; then
  grep -E -A3 '(warning|error): ' "$LINT_BUILD/clang-tidy.log"
  status=1
fi

echo "lint: cppcheck"
if ! cppcheck --quiet --std=c++20 --language=c++ --enable=warning,performance,portability \
    --inline-suppr --suppressions-list=.cppcheck-suppressions --error-exitcode=1 \
    -I src -I "$LINT_BUILD/generated" -D__GNUC__ -j "$(nproc)" src; then
  status=1
fi

((status == 0)) && echo "lint: clean"
exit $status
