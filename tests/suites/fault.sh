#!/usr/bin/env bash
# Fault and load tests against build's korvel-hostctl: writers killed at
# random moments, two processes on one cache.db, writes on a full disk. One
# file at a time: they time kills and contend for the disk.
set -uo pipefail
cd "$(dirname "$0")/../.."
node --test --test-concurrency=1 --test-timeout=300000 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$RESULTS/fault.xml" \
  tests/fault/*.test.mjs
