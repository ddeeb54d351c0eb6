#!/usr/bin/env bash
# Tables beyond the default build's least grid capacity convert to the same console
# transcript and the same maps, byte for byte, in two builds of different least capacity:
# in one the grid grows to the table, in the other the capacity as built holds it.
#   same_maps_as_another_build.sh CAVMAP CAVMAP_FIELDGEN OTHER_CAVMAP
set -euo pipefail
cavmap=$1
fieldgen=$2
other=$3
if [ ! -x "$other" ]; then
  echo "no program to compare with at $other: build it first (cmake --workflow --preset test)"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$fieldgen" --format t7 --nr 101 --nz 521 --output "$work/cav.t7"
"$fieldgen" --nr 85 --nz 510 --order z --output "$work/cell.txt"
status=0
for table in cav.t7 cell.txt; do
  for build in this other; do
    mkdir -p "$work/$build"
    cp "$work/$table" "$work/$build/"
  done
  (cd "$work/this" && "$cavmap" "$table" --side -1 >"$table.console") ||
    { echo "$table did not convert with $cavmap"; status=1; }
  (cd "$work/other" && "$other" "$table" --side -1 >"$table.console") ||
    { echo "$table did not convert with $other"; status=1; }
  for file in "$table.console" "$table.bfm" "$table.asc"; do
    if cmp "$work/this/$file" "$work/other/$file"; then
      echo "same: $file"
    else
      status=1
    fi
  done
done
exit $status
