#!/usr/bin/env bash
# Protected audio files written by korvel-hostctl, opened by Node's AES-GCM.
set -uo pipefail
cd "$(dirname "$0")/../.."
node --test \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$RESULTS/audio-crosscheck.xml" \
  tests/crosscheck/audio/*.test.mjs
