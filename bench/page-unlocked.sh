#!/usr/bin/env bash
# The open wallet in the real window: memory after unlock and the first sync
# against the bare web view, and CPU at rest on the dashboard. Needs the
# end-to-end build (`make e2e-build`), the benchmark programs of the main
# build and the devnet.
set -euo pipefail
cd "$(dirname "$0")/.."
export KORVEL_BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
xvfb-run -a -s "-screen 0 1280x1024x24" node web/bench/unlocked.bench.mjs
