#!/usr/bin/env bash
# End-to-end tests in the real WebKitGTK window under Xvfb, driven through
# WebDriver (tests/e2e/*.test.mjs), one test file at a time.
set -uo pipefail
cd "$(dirname "$0")/../.."
xvfb-run -a -s "-screen 0 1280x1024x24" \
  node --test --test-concurrency=1 --test-timeout=300000 \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=junit --test-reporter-destination="$RESULTS/e2e.xml" \
    tests/e2e/*.test.mjs
