#!/usr/bin/env bash
# The music tab's load with 1,007 tokens minted against 7, and its requests,
# in the real window. Needs the end-to-end build (`make e2e-build`) and the
# devnet.
set -euo pipefail
cd "$(dirname "$0")/.."
export KORVEL_BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
xvfb-run -a -s "-screen 0 1280x1024x24" node web/bench/nftTab.bench.mjs
