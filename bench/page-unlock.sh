#!/usr/bin/env bash
# Unlock to derived address in the real window against the host's unlock
# alone. Needs the end-to-end build (`make e2e-build`) and the devnet.
set -euo pipefail
cd "$(dirname "$0")/.."
export KORVEL_BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
xvfb-run -a -s "-screen 0 1280x1024x24" node web/bench/unlock.bench.mjs
