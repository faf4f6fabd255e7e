#!/usr/bin/env bash
# The Debian package: `make package` (reusing build-release when it is up to
# date), then tests/package/*.test.mjs under Xvfb: its fields and contents,
# an apt install on this machine, a start of the installed program, a purge.
set -uo pipefail
cd "$(dirname "$0")/../.."
RELEASE_BUILD="${KORVEL_RELEASE_BUILD:-build-release}"

if ! make --no-print-directory package RELEASE_BUILD="$RELEASE_BUILD" >"$RESULTS/package-build.log" 2>&1; then
  tail -n 40 "$RESULTS/package-build.log"
  cat > "$RESULTS/package.xml" <<XML
<testsuites><testsuite name="package"><testcase classname="package" name="make package builds the Debian package"><failure message="make package failed; see package-build.log"/></testcase></testsuite></testsuites>
XML
  exit 1
fi
# The newest package: the tests check its version against the page's own.
KORVEL_PACKAGE="$(ls -t "$(cd "$RELEASE_BUILD" && pwd)"/korvel-desktop-wallet_*.deb | head -n 1)"
export KORVEL_PACKAGE
echo "package: $KORVEL_PACKAGE"

xvfb-run -a -s "-screen 0 1280x1024x24" \
  node --test --test-concurrency=1 \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=junit --test-reporter-destination="$RESULTS/package.xml" \
    tests/package/*.test.mjs
