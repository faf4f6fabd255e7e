#!/usr/bin/env bash
# Contracts, relay and service stubs of the local network, driven through
# ethers and HTTP exactly as the wallet reaches them. Uses the devnet that
# tools/run-tests.sh brought up; run alone, it brings one up and down itself.
set -uo pipefail
cd "$(dirname "$0")/../.."
RESULTS="${RESULTS:-$PWD/build/test-results}"
mkdir -p "$RESULTS"

if ! node devnet/scripts/devnet.mjs status >/dev/null; then
  node devnet/scripts/devnet.mjs up || exit 1
  trap 'node devnet/scripts/devnet.mjs down' EXIT
  trap 'exit 130' INT TERM
fi

# One file at a time: every file snapshots and reverts the same two chains.
(cd devnet && node --test --test-concurrency=1 --test-timeout=120000 \
  --test-reporter=junit --test-reporter-destination="$RESULTS/devnet-contracts.xml" \
  --test-reporter=spec --test-reporter-destination=stdout \
  test/)
