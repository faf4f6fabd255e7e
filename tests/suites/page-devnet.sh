#!/usr/bin/env bash
# The page's chain behaviour against the devnet's real nodes, contracts and
# service stubs: every web/src/**/*.devnet.test.ts, built against the devnet
# profile.
set -uo pipefail
cd "$(dirname "$0")/../../web"
mapfile -t files < <(find src -name '*.devnet.test.ts' | sort)
KORVEL_PROFILE="$PWD/../config/profiles/devnet.json" npx vitest run --no-file-parallelism "${files[@]}" \
  --reporter=default --reporter=junit --outputFile.junit="$RESULTS/page-devnet.xml"
