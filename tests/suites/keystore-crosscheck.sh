#!/usr/bin/env bash
# The keystore and recovery phrases of korvel-hostctl against Node's scrypt and
# AES-256-GCM and ethers' BIP-39 check.
set -uo pipefail
cd "$(dirname "$0")/../.."
node --test \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$RESULTS/keystore-crosscheck.xml" \
  tests/crosscheck/keystore/*.test.mjs
