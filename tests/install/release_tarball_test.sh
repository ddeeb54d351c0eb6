#!/usr/bin/env bash
# cpack in a Linux build makes cavmap-VERSION-Linux.tar.gz with the program, cavmap-plot and
# cavmap-check, and the unpacked programs convert and check the bundled sample.
#   release_tarball_test.sh BUILD_DIR SAMPLE
set -euo pipefail
build=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -B "$work/packages" >/dev/null)
version=$("$build/cavmap" --version | awk '{print $2; exit}')
tarball=$work/packages/cavmap-$version-Linux.tar.gz
test -f "$tarball" || { echo "no $tarball: $(ls "$work/packages")"; exit 1; }
tar -xzf "$tarball" -C "$work"
unpacked=$work/cavmap-$version-Linux
for program in bin/cavmap bin/cavmap-plot bin/cavmap-check; do
  test -x "$unpacked/$program" || { echo "$program is not in the tarball"; exit 1; }
done
cp "$sample" "$work/tm011.txt"
(cd "$work" && "$unpacked/bin/cavmap" tm011.txt --side -1 >/dev/null)
"$unpacked/bin/cavmap-plot" --check "$work/tm011.txt.bfm" >/dev/null
echo "unpacked and converted with $(basename "$tarball")"
