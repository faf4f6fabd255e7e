#!/usr/bin/env bash
# CPU time of all the wallet's processes over 10 s at rest on the welcome
# screen (release build, first start of a fresh HOME), in percent of one
# core, with the bare web view's for reference. The cold start's probe starts
# each program and waits for its first content.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
ROUNDS="${ROUNDS:-3}"
probe="$BUILD_DIR/bench/render_probe"
wallet="$BUILD_DIR/korvel-desktop-wallet"
bare="$BUILD_DIR/bench/bare_webview"
if [[ -z "${KORVEL_BENCH_X:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env KORVEL_BENCH_X=1 bash "$0" "$@"
fi

# One start, left alone for 10 s after it settled: prints the CPU percentage.
rest_cpu() {
  local home result
  home="$(mktemp -d)"
  result="$(env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$home" \
    "$probe" --settle 3000 --cpu-ms 10000 -- "$1")" || { rm -rf "$home"; echo "idle_cpu_welcome: no window from $1" >&2; return 1; }
  rm -rf "$home"
  awk '$1 == "cpu_percent" { print $2 }' <<<"$result"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

wallet_cpu=() bare_cpu=()
for ((round = 0; round < ROUNDS; round += 1)); do
  wallet_cpu+=("$(rest_cpu "$wallet")")
  bare_cpu+=("$(rest_cpu "$bare")")
  echo "# round $((round + 1)): wallet ${wallet_cpu[-1]} %, bare web view ${bare_cpu[-1]} % of one core" >&2
done
w=$(printf '%s\n' "${wallet_cpu[@]}" | median)
b=$(printf '%s\n' "${bare_cpu[@]}" | median)
echo "# at rest on the welcome screen for 10 s: wallet ${w} %, bare web view ${b} % of one core (medians of $ROUNDS)"
awk -v w="$w" 'BEGIN { printf "ratio idle_cpu_welcome %.2f target 2\n", w }'
