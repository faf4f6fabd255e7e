#!/usr/bin/env bash
# Runs every benchmark of the project and collects their figures, the lines
# "ratio NAME VALUE target TARGET", into $BUILD/bench/summary.txt, one line
# per figure; a figure past its target is marked "PAST TARGET". Lower is
# better unless the target is written ">=X".
#
# What runs, in this order:
#   1. every Google Benchmark program $BUILD/bench/*_bench, on a quiet machine;
#   2. every bench/*.sh script that does not need the devnet;
#   3. the devnet (one that is already up is used as it is and left running),
#      then every bench/*.sh script that names it, the page's benchmarks among
#      them (bench/page-*.sh run web/bench/);
#   4. any page benchmark in web/bench/ that no bench/*.sh script runs.
#
# Exit status 0 when every benchmark ran, figures past target included: the
# report is the product. 1 when a benchmark could not run or gave no figure.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
export KORVEL_BUILD_DIR="$(cd "$BUILD" && pwd)"
out="$KORVEL_BUILD_DIR/bench"
logs="$out/logs"
summary="$out/summary.txt"
figures="$logs/figures.txt"
mkdir -p "$out"
rm -rf "$logs" && mkdir -p "$logs"
: >"$figures"
failed=()

# Figures are read from standard output only: a benchmark may echo its
# figures among the diagnostics on standard error as well.
run_bench() {  # name, command...
  local name="$1"; shift
  local log="$logs/${name//\//_}.log"
  echo "=== $name"
  "$@" 2> >(tee "$log.stderr" >&2) | tee "$log"
  local status=${PIPESTATUS[0]}
  local found
  found=$(grep -cE '^ratio [^ ]+ [^ ]+ target [^ ]+\s*$' "$log")
  grep -E '^ratio [^ ]+ [^ ]+ target [^ ]+\s*$' "$log" >>"$figures"
  if ((status != 0)); then
    failed+=("$name (exit status $status)")
  elif ((found == 0)); then
    failed+=("$name (no figure)")
  fi
}

for program in "$out"/*_bench; do
  [[ -x "$program" ]] || continue
  run_bench "$(basename "$program")" "$program"
done

needs_devnet=()
for script in bench/*.sh; do
  [[ -e "$script" ]] || continue
  if grep -q devnet "$script"; then
    needs_devnet+=("$script")
  else
    run_bench "$script" bash "$script"
  fi
done

# The page's end-to-end benchmarks run the window build made for the devnet.
if ((${#needs_devnet[@]})); then
  echo "=== end-to-end build"
  make --no-print-directory -s e2e-build BUILD="$BUILD" || failed+=("end-to-end build")
  if node devnet/scripts/devnet.mjs status >/dev/null 2>&1; then
    echo "=== devnet (already up)"
  else
    echo "=== devnet"
    if node devnet/scripts/devnet.mjs up; then
      trap 'node devnet/scripts/devnet.mjs down' EXIT
      trap 'exit 130' INT TERM
    else
      failed+=("devnet up")
    fi
  fi
  for script in "${needs_devnet[@]}"; do
    run_bench "$script" bash "$script"
  done
fi

# Page benchmarks that no script wraps: node programs run in a window under a
# virtual screen, vitest benchmarks report through BENCH_OUT.
for page_bench in web/bench/*.bench.mjs web/bench/*.bench.ts; do
  [[ -e "$page_bench" ]] || continue
  grep -qF "$(basename "$page_bench")" bench/*.sh 2>/dev/null && continue
  case "$page_bench" in
    *.mjs) run_bench "$page_bench" xvfb-run -a -s "-screen 0 1280x1024x24" node "$page_bench" ;;
    *.ts)
      bench_out="$(mktemp)"
      run_bench "$page_bench" bash -c 'cd web && BENCH_OUT="$1" npx vitest run --config bench/vitest.config.ts "${2#web/}" >&2; cat "$1"' \
        _ "$bench_out" "$page_bench"
      rm -f "$bench_out"
      ;;
  esac
done

awk '{
  value = $3; target = $5; sub(/[ \t]+$/, "", target)
  higher_is_better = (target ~ /^>=/)
  limit = target; sub(/^(>=|<=)/, "", limit)
  mark = ""
  if (value !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) mark = "  NOT MEASURED"
  else if (higher_is_better ? value + 0 < limit + 0 : value + 0 > limit + 0) mark = "  PAST TARGET"
  printf "ratio %s %s target %s%s\n", $2, value, target, mark
}' "$figures" >"$summary"
for failure in "${failed[@]}"; do echo "# did not run: $failure" >>"$summary"; done

echo
echo "=== summary ($summary)"
cat "$summary"
((${#failed[@]} == 0))
