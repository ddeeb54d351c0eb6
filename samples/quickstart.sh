#!/usr/bin/env bash
# Builds cavmap and converts the bundled sample field table in a scratch directory, typing
# the three answers of the dialog from a here-document: the file name, the downstream half
# (-1) and no dipole offset (0).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset default >/dev/null
cmake --build build --target cavmap >/dev/null

scratch=$(mktemp -d)
cp "$root/samples/tm011.txt" "$scratch/"
cd "$scratch"
"$root/build/cavmap" <<'ANSWERS'
tm011.txt
-1
0
ANSWERS
echo
echo "Maps written in $scratch:"
ls -l tm011.txt.bfm tm011.txt.asc
