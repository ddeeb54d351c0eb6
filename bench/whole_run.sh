#!/usr/bin/env bash
# Times whole conversions of the bundled sample against the floor of writing the same
# bytes: cat writing two files of the map sizes. Runs alternate; the medians and their
# ratio are printed, with the peak resident memory and the system calls of one run.
#
#   bench/whole_run.sh [path/to/cavmap] (RUNS=31 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/cavmap}")
runs=${RUNS:-31}
sample=tm011.txt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/samples/$sample" "$work/"
cd "$work"
printf '%s\n-1\n0\n' "$sample" >answers

# A first run makes the maps; their copies are what cat writes, so both sides write
# exactly the same number of bytes.
"$binary" <answers >/dev/null
cp tm011.txt.asc floor.asc
cp tm011.txt.bfm floor.bfm
asc_size=$(stat -c %s tm011.txt.asc)
bfm_size=$(stat -c %s tm011.txt.bfm)

now() { echo "${EPOCHREALTIME/./}"; }
cavmap_times=()
floor_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now)
  "$binary" <answers >/dev/null
  t1=$(now)
  cat floor.asc >out.asc
  cat floor.bfm >out.bfm
  t2=$(now)
  cavmap_times+=($((t1 - t0)))
  floor_times+=($((t2 - t1)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cavmap_median=$(median "${cavmap_times[@]}")
floor_median=$(median "${floor_times[@]}")

echo "command: $binary <answers   (answers: $sample, -1, 0; in a scratch directory)"
echo "floor:   cat floor.asc >out.asc; cat floor.bfm >out.bfm   ($asc_size + $bfm_size bytes)"
echo "runs:    $runs, alternating"
echo "cavmap median: $((cavmap_median / 1000)).$(printf '%03d' $((cavmap_median % 1000))) ms"
echo "floor  median: $((floor_median / 1000)).$(printf '%03d' $((floor_median % 1000))) ms"
awk -v a="$cavmap_median" -v b="$floor_median" 'BEGIN {printf "ratio:         %.2f (goal: at most 1.5)\n", a / b}'

if [ -x /usr/bin/time ]; then
  peak=$( { /usr/bin/time -f '%M' "$binary" <answers >/dev/null; } 2>&1 | tail -n 1)
  echo "peak resident memory: $peak KB (goal: at most 8192 KB)"
fi
if command -v strace >/dev/null 2>&1; then
  writes=$(strace -e trace=write,pwrite64 -o strace.log "$binary" <answers >/dev/null &&
           grep -c -E 'write|pwrite64' strace.log)
  echo "write system calls in one run: $writes (150579 records per map)"
fi
