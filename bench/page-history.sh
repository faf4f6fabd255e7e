#!/usr/bin/env bash
# The history with 20,000 cached transfers against none, in the real window:
# unlock to rows shown and the web process's memory. Needs the end-to-end
# build (`make e2e-build`), korvel-hostctl and the devnet.
set -euo pipefail
cd "$(dirname "$0")/.."
export KORVEL_BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
xvfb-run -a -s "-screen 0 1280x1024x24" node web/bench/history.bench.mjs
