#!/usr/bin/env bash
# JSON-RPC requests per balance sync of the page, and those the received-
# transfers refresh adds after it, against the devnet (it must
# be up: `make devnet-up`).
set -euo pipefail
cd "$(dirname "$0")/../web"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
KORVEL_PROFILE="$PWD/../config/profiles/devnet.json" BENCH_OUT="$out" \
  npx vitest run --config bench/vitest.config.ts bench/syncRequests.bench.ts >&2
cat "$out"
