#!/usr/bin/env bash
# Idempotent set-up for a fresh Debian 12 machine: installs the Debian packages
# that are missing (one apt-get update, one apt-get install) and the npm
# packages of each JavaScript project from its committed lock file.
# bubblewrap and xdg-dbus-proxy run the web view's sandboxed web process;
# WebKitGTK depends on them already, and the window cannot start without them.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  bubblewrap xdg-dbus-proxy
  libssl-dev libsqlite3-dev sqlite3 nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils webkit2gtk-driver
  gstreamer1.0-plugins-good gstreamer1.0-libav
  clang libclang-rt-14-dev clang-tidy cppcheck
  librsvg2-bin imagemagick python3
  appstream desktop-file-utils lintian
  # The page's Chinese text: the Debian package depends on this font too.
  fonts-noto-cjk
)
# Node.js 20 comes with the machine; Debian's own is the fallback.
command -v node >/dev/null 2>&1 || DEBIAN_PACKAGES+=(nodejs npm)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing Debian packages: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
for project in web devnet; do
  [[ -f "$project/package-lock.json" ]] || continue
  stamp="$project/node_modules/.korvel-lock.sha256"
  want="$(sha256sum "$project/package-lock.json" | cut -d' ' -f1)"
  if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$want" ]]; then
    echo "setup: npm ci in $project"
    (cd "$project" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" > "$stamp"
  fi
done
