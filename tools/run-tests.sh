#!/usr/bin/env bash
# Runs every test suite and ends with one line "N passed, M failed".
# Each suite leaves a JUnit XML report in $RESULTS; a suite that dies without
# one is recorded as a failed case of its own, so nothing fails silently.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
export KORVEL_BUILD_DIR="$(cd "$BUILD" && pwd)"
export RESULTS="$KORVEL_BUILD_DIR/test-results"
rm -rf "$RESULTS" && mkdir -p "$RESULTS"

record_crash() {  # suite name, exit status
  cat > "$RESULTS/$1.crashed.xml" <<XML
<testsuites><testsuite name="$1"><testcase classname="$1" name="suite finished with a report"><failure message="exit status $2"/></testcase></testsuite></testsuites>
XML
}

run_suite() {  # name, command...
  local name="$1"; shift
  echo "=== $name"
  "$@"
  local status=$?
  if [[ $status -ne 0 && ! -s "$RESULTS/$name.xml" ]]; then record_crash "$name" "$status"; fi
}

run_suite host "$KORVEL_BUILD_DIR/tests/korvel-host-tests" --gtest_brief=1 "--gtest_output=xml:$RESULTS/host.xml"
if [[ -x "$KORVEL_BUILD_DIR/tests/korvel-shell-tests" ]]; then
  run_suite shell xvfb-run -a "$KORVEL_BUILD_DIR/tests/korvel-shell-tests" --gtest_brief=1 "--gtest_output=xml:$RESULTS/shell.xml"
fi
# The page's devnet tests run in their own suite, against the devnet profile.
run_suite web bash -c "cd web && npx vitest run --exclude 'src/**/*.devnet.test.ts' --reporter=dot --reporter=junit --outputFile.junit='$RESULTS/web.xml'"

# One local network for every suite below, brought down again however the run
# ends, and put back to its seeded state before each suite. A devnet that is
# already up (make devnet-up) is used as it is and left running.
own_devnet=0
if node devnet/scripts/devnet.mjs status >/dev/null 2>&1; then
  echo "=== devnet (already up)"
else
  echo "=== devnet"
  if node devnet/scripts/devnet.mjs up; then
    own_devnet=1
    # Quietly: the closing count must stay the last line.
    trap 'node devnet/scripts/devnet.mjs down >/dev/null 2>&1' EXIT
    trap 'exit 130' INT TERM
  else
    record_crash devnet 1
  fi
fi

# Further suites (end to end, devnet, cross-checks, fuzz smoke...) live in
# tests/suites/NAME.sh; each writes $RESULTS/NAME.xml.
for suite in tests/suites/*.sh; do
  [[ -e "$suite" ]] || continue
  name="$(basename "$suite" .sh)"
  ((own_devnet)) && node devnet/scripts/devnet.mjs reset >/dev/null
  run_suite "$name" bash "$suite"
done

echo
node tools/test-summary.mjs "$RESULTS"
