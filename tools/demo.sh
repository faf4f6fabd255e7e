#!/usr/bin/env bash
# make demo: builds the wallet against the local network (devnet profile, in
# build-demo/), brings the devnet up, runs the wallet, and brings the devnet
# down when the window closes.
#
# The wallet keeps its files in $HOME/.korvel. By default the demo runs it
# with a fresh temporary HOME, deleted afterwards, so a real wallet in your
# own home directory is never touched. To keep the demo wallet between runs,
# name a directory of your own:  make demo DEMO_HOME=$HOME/korvel-demo-home
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD=build-demo

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it from a desktop session," >&2
  echo "demo: or on a virtual screen: xvfb-run -a make demo" >&2
  exit 1
fi

echo "demo: building the wallet with the devnet profile in $BUILD/"
# The demo needs the wallet only: no tests, no benchmarks.
make --no-print-directory build BUILD="$BUILD" PROFILE="$ROOT/config/profiles/devnet.json" \
  CMAKE_FLAGS="-DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF"

started_devnet=0
temporary_home=""
cleanup() {
  if ((started_devnet)); then node "$ROOT/devnet/scripts/devnet.mjs" down; fi
  if [[ -n "$temporary_home" ]]; then rm -rf -- "$temporary_home"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if node devnet/scripts/devnet.mjs status >/dev/null 2>&1; then
  echo "demo: using the devnet that is already up (it stays up afterwards)"
else
  started_devnet=1
  node devnet/scripts/devnet.mjs up
fi

if [[ -n "${DEMO_HOME:-}" ]]; then
  mkdir -p -- "$DEMO_HOME"
  home="$(cd -- "$DEMO_HOME" && pwd)"
  echo "demo: HOME for the wallet: $home (kept)"
else
  temporary_home="$(mktemp -d "${TMPDIR:-/tmp}/korvel-demo-home.XXXXXX")"
  home="$temporary_home"
  echo "demo: HOME for the wallet: $home (fresh, deleted when the window closes; your own ~/.korvel is untouched)"
fi

cat <<TEXT

  Import this public test phrase (it is known to everyone: never send real funds to it):
    $(node -e "import('$ROOT/devnet/lib/config.mjs').then((c) => console.log(c.TEST_MNEMONIC))")
  It opens account 0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266: KVL, mKVL, four staking positions,
  three music-rights NFTs, two open proposals to vote on, an unclaimed faucet drip, and the
  allocations demo@korvel.test / ORD-1001 and ORD-1002. devnet/README.md lists everything.

TEXT

HOME="$home" "$ROOT/$BUILD/korvel-desktop-wallet"
