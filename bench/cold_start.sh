#!/usr/bin/env bash
# Cold start and memory of the wallet window against a bare web view window
# that loads a trivial page (bench/baseline/bare_webview.c), in turns, in one
# X server:
# - cold start: from exec until the window shows the page's content (the
#   probe watches the screen; the wallet runs unchanged, release build);
# - memory: proportional set size of the program and every process it
#   started (the web engine's web and network processes), read once the
#   content has shown and the page has had SETTLE_MS to finish starting.
# Every run gets a fresh HOME, so each start is a first start for the user.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORVEL_BUILD_DIR:-$PWD/build}"
ROUNDS="${ROUNDS:-5}"
SETTLE_MS="${SETTLE_MS:-2000}"
probe="$BUILD_DIR/bench/render_probe"
bare="$BUILD_DIR/bench/bare_webview"
wallet="$BUILD_DIR/korvel-desktop-wallet"
for program in "$probe" "$bare" "$wallet"; do
  if [[ ! -x "$program" ]]; then
    echo "cold_start: $program is missing (a build with KORVEL_BUILD_WINDOW=ON makes it)" >&2
    exit 1
  fi
done

# Always a fresh virtual screen of its own, also on a desktop: the same
# screen for both programs, and nothing else drawing on it.
if [[ -z "${KORVEL_BENCH_X:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env KORVEL_BENCH_X=1 bash "$0" "$@"
fi

# One measured start: prints "MILLISECONDS KIB".
measure() {
  local home result
  home="$(mktemp -d)"
  if ! result="$(env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$home" \
      "$probe" --settle "$SETTLE_MS" -- "$1")"; then
    rm -rf "$home"
    echo "cold_start: no rendered window from $1" >&2
    return 1
  fi
  rm -rf "$home"
  grep '^memory ' <<<"$result" >"$breakdowns/$(basename "$1")"
  awk '$1 == "first_render_ms" { ms = $2 } $1 == "pss_kib" { kib = $2 } END { print ms, kib }' <<<"$result"
}

# Where one start's memory lay, per process and kind (the probe's "memory"
# lines), in MiB.
describe_memory() {
  awk '{ mib[$2] = mib[$2] sprintf(", %s %.1f", $3, $4 / 1024); total[$2] += $4 }
       END { for (p in mib) printf "#   %s %.1f MiB: %s\n", p, total[p] / 1024, substr(mib[p], 3) }' "$1" | sort
}

breakdowns="$(mktemp -d)"
trap 'rm -rf "$breakdowns"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One unmeasured start of each first: the first start after a build pays for
# reading the libraries from disk, which neither program should be charged.
measure "$wallet" >/dev/null
measure "$bare" >/dev/null

wallet_ms=() wallet_kib=() bare_ms=() bare_kib=()
for ((round = 0; round < ROUNDS; round += 1)); do
  # Alternate which program goes first, so drift in the machine's load
  # falls on both alike.
  if ((round % 2 == 0)); then order=(wallet bare); else order=(bare wallet); fi
  for which in "${order[@]}"; do
    if [[ $which == wallet ]]; then program="$wallet"; else program="$bare"; fi
    result="$(measure "$program")"
    read -r ms kib <<<"$result"
    if [[ $which == wallet ]]; then
      wallet_ms+=("$ms") wallet_kib+=("$kib")
    else
      bare_ms+=("$ms") bare_kib+=("$kib")
    fi
    echo "# round $((round + 1)) $which: first content after $ms ms, $((kib / 1024)) MiB" >&2
  done
done

w_ms=$(printf '%s\n' "${wallet_ms[@]}" | median)
b_ms=$(printf '%s\n' "${bare_ms[@]}" | median)
w_kib=$(printf '%s\n' "${wallet_kib[@]}" | median)
b_kib=$(printf '%s\n' "${bare_kib[@]}" | median)
echo "# cold start: wallet ${w_ms} ms, bare web view ${b_ms} ms (medians of $ROUNDS)"
echo "# memory (PSS, all processes): wallet $((${w_kib%.*} / 1024)) MiB, bare web view $((${b_kib%.*} / 1024)) MiB"
echo "# where the memory lay in the last round (PSS by process and kind):"
echo "#  the wallet:"
describe_memory "$breakdowns/$(basename "$wallet")"
echo "#  the bare web view:"
describe_memory "$breakdowns/$(basename "$bare")"
awk -v w="$w_ms" -v b="$b_ms" 'BEGIN { printf "ratio cold_start %.2f target 1.2\n", w / b }'
awk -v w="$w_kib" -v b="$b_kib" 'BEGIN { printf "ratio memory_pss %.2f target 1.15\n", w / b }'
