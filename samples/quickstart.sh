#!/usr/bin/env bash
# Builds cavmap and cavmap-check and converts the bundled sample field table, from any
# folder. The answers (the table, the downstream half -1, no dipole offset) are given on the
# command line and show in the transcript after their questions. The maps go to
# build/quickstart/, which each run overwrites.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

echo "Building cavmap and cavmap-check in $root/build ..."
if ! configure_log=$(cmake --preset default 2>&1); then
  echo "$configure_log" >&2
  exit 1
fi
cmake --build build --target cavmap cavmap-check

scratch=build/quickstart
mkdir -p "$scratch"
cp samples/tm011.txt "$scratch/"
cd "$scratch"
echo
echo "$ cavmap tm011.txt --side -1 --offset 0"
"$root/build/cavmap" tm011.txt --side -1 --offset 0
echo "Maps and their record written in $root/$scratch:"
ls -l tm011.txt.bfm tm011.txt.asc tm011.txt.bfm.json
