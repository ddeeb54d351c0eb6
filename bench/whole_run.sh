#!/usr/bin/env bash
# Times whole conversions of the bundled sample against the floor of writing the same
# bytes: cat writing three files of the sizes of the maps and their record, and sync handing
# them to the disk, as cavmap does before its files take their names. Runs alternate; the
# medians and their ratio are printed, with the peak resident memory, the system calls of
# one run and, where valgrind is installed, the instructions of one run as callgrind counts
# them (the figure that does not depend on the machine or its load), with the SHA-256 digest
# that the maps' record holds counted apart.
#
#   bench/whole_run.sh [path/to/cavmap]
#   RUNS=31 SIDE=-1 TABLE=samples/tm011.txt by default; SIDE=1 for the upstream half, TABLE
#   for another field table (e.g. one made by build/samples/cavmap_fieldgen --nr 80 --nz 500).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/cavmap}")
runs=${RUNS:-31}
side=${SIDE:--1}
table=$(realpath "${TABLE:-$root/samples/tm011.txt}")
sample=$(basename "$table")
if ((${#sample} > 16)); then
  echo "the table's name must be at most 16 characters: $sample" >&2
  exit 64
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$table" "$work/"
cd "$work"
printf '%s\n%s\n0\n' "$sample" "$side" >answers

# A first run makes the maps; their copies are what cat writes, so both sides write
# exactly the same number of bytes.
"$binary" <answers >/dev/null
cp "$sample.asc" floor.asc
cp "$sample.bfm" floor.bfm
cp "$sample.bfm.json" floor.json
asc_size=$(stat -c %s "$sample.asc")
bfm_size=$(stat -c %s "$sample.bfm")
json_size=$(stat -c %s "$sample.bfm.json")

now() { echo "${EPOCHREALTIME/./}"; }
cavmap_times=()
floor_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now)
  "$binary" <answers >/dev/null
  t1=$(now)
  cat floor.asc >out.asc
  cat floor.bfm >out.bfm
  cat floor.json >out.json
  sync out.asc out.bfm out.json
  t2=$(now)
  cavmap_times+=($((t1 - t0)))
  floor_times+=($((t2 - t1)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cavmap_median=$(median "${cavmap_times[@]}")
floor_median=$(median "${floor_times[@]}")

echo "command: $binary <answers   (answers: $sample, $side, 0; in a scratch directory)"
echo "floor:   cat floor.asc >out.asc; cat floor.bfm >out.bfm; cat floor.json >out.json; sync out.asc out.bfm out.json   ($asc_size + $bfm_size + $json_size bytes)"
echo "runs:    $runs, alternating"
echo "cavmap median: $((cavmap_median / 1000)).$(printf '%03d' $((cavmap_median % 1000))) ms"
echo "floor  median: $((floor_median / 1000)).$(printf '%03d' $((floor_median % 1000))) ms"
awk -v a="$cavmap_median" -v b="$floor_median" 'BEGIN {printf "ratio:         %.2f (goal: at most 1.25)\n", a / b}'

if [ -x /usr/bin/time ]; then
  peak=$( { /usr/bin/time -f '%M' "$binary" <answers >/dev/null; } 2>&1 | tail -n 1)
  echo "peak resident memory: $peak KB (goal: below 2048 KB)"
fi
if command -v strace >/dev/null 2>&1; then
  writes=$(strace -e trace=write,pwrite64 -o strace.log "$binary" <answers >/dev/null &&
           grep -c -E 'write|pwrite64' strace.log)
  echo "write system calls in one run: $writes (150579 records per map)"
fi
if command -v valgrind >/dev/null 2>&1; then
  valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$binary" <answers >/dev/null \
    2>callgrind.log
  instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' callgrind.log)
  # The record's SHA-256 of the table is counted apart: under valgrind the processor shows no
  # SHA instructions, so the portable compression runs, which costs about as much as the
  # whole conversion (natively the SHA instructions take a fraction of a millisecond).
  digest=0
  if command -v callgrind_annotate >/dev/null 2>&1; then
    digest=$(callgrind_annotate --inclusive=yes callgrind.out 2>/dev/null |
             awk '/cavmap::digest_table\(/ {gsub(",", "", $1); print $1; exit}')
    digest=${digest:-0}
  fi
  echo "instructions of one run (callgrind I refs): $instructions"
  echo "  of which the table's SHA-256 for the record (inclusive cost of digest_table): $digest"
  echo "  conversion without the digest: $((instructions - digest)) (goal for the sample, side -1: at most 80000000)"
  echo "  valgrind --tool=callgrind $binary <answers; callgrind_annotate --inclusive=yes callgrind.out"
fi
