#!/usr/bin/env bash
# A short run of every fuzz target from its seed corpus (about a minute in
# all); make fuzz runs them for longer.
set -uo pipefail
cd "$(dirname "$0")/../.."
exec tools/fuzz.sh "$KORVEL_BUILD_DIR" "${KORVEL_FUZZ_SMOKE_SECONDS:-8}" "$RESULTS/fuzz-smoke.xml"
