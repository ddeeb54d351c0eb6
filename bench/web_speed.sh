#!/usr/bin/env bash
# Times the browser build against the Linux program. First the module under node, with
# node's default engine settings, against the Linux program on a large generated table
# (401 x 2001 nodes, 88 MB): runs alternate, and the medians and their ratio are printed.
# Then the page in headless Chromium: opened from disk, the sample picked and converted,
# several times; the load (opening to the page's load event), the conversion with its check
# (Convert clicked to the result shown, picture drawn, verdict shown), their sum and the
# check's own time are printed; then the page checking the sample's maps given to it. The
# check is timed the same way: cavmap-check.js under node against the Linux cavmap-check on
# the large table's map and on the sample's.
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
linux_check=$root/build/cavmap-check
check_module=$root/build-web/cavmap-check.js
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

# The check of the same map by each: the Linux program's map and record, in both folders.
cp "$work/linux/large.txt.bfm" "$work/linux/large.txt.bfm.json" "$work/node/"
mkdir "$work/sample"
cp "$root/samples/tm011.txt" "$work/sample/"
(cd "$work/sample" && "$linux_cavmap" tm011.txt --side -1 >/dev/null)
echo "Linux check: (cd linux && $linux_check large.txt.bfm), and the same in sample/ for tm011.txt.bfm"
echo "node check:  (cd node && $node $check_module large.txt.bfm), and the same in sample/"
for what in large sample; do
  if [[ $what == large ]]; then
    linux_dir=$work/linux node_dir=$work/node map=large.txt.bfm
  else
    linux_dir=$work/sample node_dir=$work/sample map=tm011.txt.bfm
  fi
  linux_times=()
  node_times=()
  for ((i = 0; i < runs; i++)); do
    t0=$(now)
    (cd "$linux_dir" && "$linux_check" "$map" >"$work/linux.report" || true)
    t1=$(now)
    (cd "$node_dir" && "$node" "$check_module" "$map" >"$work/node.report" || true)
    t2=$(now)
    linux_times+=($((t1 - t0)))
    node_times+=($((t2 - t1)))
  done
  cmp -s "$work/linux.report" "$work/node.report" || { echo "the reports on $map differ" >&2; exit 1; }
  linux_median=$(median "${linux_times[@]}")
  node_median=$(median "${node_times[@]}")
  awk -v l="$linux_median" -v n="$node_median" -v r="$runs" -v m="$map" 'BEGIN {
    printf "check of %s, median of %d runs: Linux %.3f s, node %.3f s, ratio %.2f (the same report)\n", m, r, l / 1e6, n / 1e6, n / l
  }'
done

echo "page:  $page, the sample in headless Chromium"
PAGE=$page SOURCE_DIR=$root RUNS=$runs MAPS=$work/sample "$node" "$root/bench/page_speed.mjs"
