#!/usr/bin/env bash
# Regenerates docs/screenshots/*.png from the real window under Xvfb
# (`make screenshots`). Needs the automation build of `make e2e-build` in
# BUILD/e2e; brings the devnet up for the run unless it is already up.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
export KORVEL_BUILD_DIR="$(cd "$BUILD" && pwd)"

if ! node devnet/scripts/devnet.mjs status >/dev/null 2>&1; then
  node devnet/scripts/devnet.mjs up
  trap 'node devnet/scripts/devnet.mjs down' EXIT
fi
# The screen is larger than the window, which opens at its own size.
xvfb-run -a -s "-screen 0 1280x1024x24" node tools/screenshots.mjs docs/screenshots
