#!/usr/bin/env bash
# Times the browser build against the Linux program. First the module under node, with
# node's default engine settings, against the Linux program on a large generated table
# (401 x 2001 nodes, 88 MB): runs alternate, and the medians and their ratio are printed.
# Then the page in headless Chromium: opened from disk, the sample picked and converted,
# several times; the load (opening to the page's load event), the conversion (Convert
# clicked to the result shown, picture drawn) and their sum are printed.
#
#   bench/web_speed.sh
#   RUNS=5 NR=401 NZ=2001 FORMAT=shy by default (FORMAT sf7 or t7 for the other formats).
#   Needs build/ (cmake --workflow --preset build) and build-web/ (the web workflow), and
#   for the page puppeteer-core (npm ci) and Chromium.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_cavmap=$root/build/cavmap
fieldgen=$root/build/samples/cavmap_fieldgen
module=$root/build-web/cavmap.js
page=$root/build-web/cavmap.html
runs=${RUNS:-5}
nr=${NR:-401}
nz=${NZ:-2001}
format=${FORMAT:-shy}
node=$(command -v node)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/node"
"$fieldgen" --format "$format" --nr "$nr" --nz "$nz" --output "$work/large.txt"
cp "$work/large.txt" "$work/linux/"
cp "$work/large.txt" "$work/node/"
echo "table: cavmap_fieldgen --format $format --nr $nr --nz $nz ($(stat -c %s "$work/large.txt") bytes)"
echo "Linux: (cd linux && $linux_cavmap large.txt --side -1)"
echo "node:  (cd node && $node $module large.txt --side -1)    [node $("$node" --version)]"

now() { echo "${EPOCHREALTIME/./}"; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
linux_times=()
node_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now)
  (cd "$work/linux" && "$linux_cavmap" large.txt --side -1 >/dev/null)
  t1=$(now)
  (cd "$work/node" && "$node" "$module" large.txt --side -1 >/dev/null)
  t2=$(now)
  linux_times+=($((t1 - t0)))
  node_times+=($((t2 - t1)))
done
for map in large.txt.bfm large.txt.asc large.txt.bfm.json; do
  if [[ -e "$work/linux/$map" ]]; then
    cmp -s "$work/linux/$map" "$work/node/$map" || { echo "$map differs" >&2; exit 1; }
  fi
done
linux_median=$(median "${linux_times[@]}")
node_median=$(median "${node_times[@]}")
awk -v l="$linux_median" -v n="$node_median" -v r="$runs" 'BEGIN {
  printf "median of %d runs: Linux %.3f s, node %.3f s, ratio %.2f (the same maps)\n", r, l / 1e6, n / 1e6, n / l
}'

echo "page:  $page, the sample in headless Chromium"
PAGE=$page SOURCE_DIR=$root RUNS=$runs "$node" "$root/bench/page_speed.mjs"
