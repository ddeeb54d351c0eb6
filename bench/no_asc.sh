#!/usr/bin/env bash
# What leaving the text map out saves: whole conversions of the bundled sample with the
# text map and with --no-asc, alternating in one run of this script, on the same table and
# folder. Prints the commands, the median times, the bytes written and, where valgrind is
# installed, the instructions of one run of each as callgrind counts them.
#
#   bench/no_asc.sh [path/to/cavmap]
#   RUNS=31 SIDE=-1 TABLE=samples/tm011.txt by default.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/cavmap}")
runs=${RUNS:-31}
side=${SIDE:--1}
table=$(realpath "${TABLE:-$root/samples/tm011.txt}")
sample=$(basename "$table")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$table" "$work/"
cd "$work"
with=("$binary" "$sample" --side "$side")
without=("$binary" "$sample" --side "$side" --no-asc)

"${with[@]}" >/dev/null
with_bytes=$(($(stat -c %s "$sample.bfm") + $(stat -c %s "$sample.asc")))
"${without[@]}" >/dev/null
without_bytes=$(stat -c %s "$sample.bfm")

now() { echo "${EPOCHREALTIME/./}"; }
with_times=()
without_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now)
  "${with[@]}" >/dev/null
  t1=$(now)
  "${without[@]}" >/dev/null
  t2=$(now)
  with_times+=($((t1 - t0)))
  without_times+=($((t2 - t1)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { echo "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000))) ms"; }
with_median=$(median "${with_times[@]}")
without_median=$(median "${without_times[@]}")

echo "with the text map: ${with[*]}   ($with_bytes bytes of maps)"
echo "without:           ${without[*]}   ($without_bytes bytes of maps)"
echo "runs:              $runs, alternating, in a scratch folder"
echo "median with:       $(ms "$with_median")"
echo "median without:    $(ms "$without_median")"
awk -v a="$with_median" -v b="$without_median" \
  'BEGIN {printf "saved:             %.1f ms a run (%.0f %%)\n", (a - b) / 1000, 100 * (a - b) / a}'

if command -v valgrind >/dev/null 2>&1; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$@" >/dev/null 2>callgrind.log
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' callgrind.log
  }
  with_instructions=$(count "${with[@]}")
  without_instructions=$(count "${without[@]}")
  echo "instructions with:    $with_instructions (valgrind --tool=callgrind ${with[*]})"
  echo "instructions without: $without_instructions"
fi
