#!/usr/bin/env bash
# Size of the page files embedded into the executable, compressed (gzip -9),
# and how much of ethers the page carries against the library's complete
# browser bundle.
set -euo pipefail
cd "$(dirname "$0")/../web"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KORVEL_WEB_OUT="$out" npx vite build --logLevel error >&2
gz() { gzip -9 -c "$1" | wc -c; }
total_raw=0
total_gz=0
while IFS= read -r -d '' file; do
  total_raw=$((total_raw + $(wc -c <"$file")))
  total_gz=$((total_gz + $(gz "$file")))
done < <(find "$out" -type f -print0)
ethers_chunk=$(find "$out/assets" -name 'vendor-ethers-*.js' | head -n1)
ours=$(gz "$ethers_chunk")
full=$(gz node_modules/ethers/dist/ethers.min.js)
echo "# page payload: ${total_gz} bytes compressed (${total_raw} bytes raw), $(find "$out" -type f | wc -l) files"
echo "# ethers in the page: ${ours} bytes compressed; the complete browser bundle: ${full} bytes"
awk -v a="$ours" -v b="$full" 'BEGIN { printf "ratio page_ethers_share_of_full_bundle %.2f target 1.00\n", a / b }'
