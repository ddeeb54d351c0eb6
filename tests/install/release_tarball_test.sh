#!/usr/bin/env bash
# cpack in a Linux build makes cavmap-VERSION-Linux.tar.gz with cavmap, cavmap-check (the
# program, not a Python script) and cavmap-plot, and the unpacked programs convert, check and
# read the bundled sample. The page
# cavmap.html is in share/cavmap when the web build has made it, and the packing says
# whether it is.
#   release_tarball_test.sh BUILD_DIR SAMPLE PAGE
set -euo pipefail
build=$1
sample=$2
page=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -B "$work/packages" >"$work/packing" 2>&1) || {
  cat "$work/packing"
  exit 1
}
version=$("$build/cavmap" --version | awk '{print $2; exit}')
tarball=$work/packages/cavmap-$version-Linux.tar.gz
test -f "$tarball" || { echo "no $tarball: $(ls "$work/packages")"; exit 1; }
tar -xzf "$tarball" -C "$work"
unpacked=$work/cavmap-$version-Linux
for program in bin/cavmap bin/cavmap-plot bin/cavmap-check; do
  test -x "$unpacked/$program" || { echo "$program is not in the tarball"; exit 1; }
done
if [[ -f "$page" ]]; then
  grep -qF "The page cavmap.html is included" "$work/packing" ||
    { echo "the packing does not say that the page is included"; exit 1; }
  cmp -s "$page" "$unpacked/share/cavmap/cavmap.html" ||
    { echo "share/cavmap/cavmap.html is not the page of $page"; exit 1; }
  echo "the tarball carries the page $page"
else
  grep -qF "The page cavmap.html is not included" "$work/packing" ||
    { echo "the packing does not say that the page is left out"; exit 1; }
  [[ ! -e "$unpacked/share/cavmap/cavmap.html" ]] || { echo "a page that was not built"; exit 1; }
  echo "the tarball has no page: $page was not built"
fi
cp "$sample" "$work/tm011.txt"
(cd "$work" && "$unpacked/bin/cavmap" tm011.txt --side -1 >/dev/null)
head -c 4 "$unpacked/bin/cavmap-check" | grep -q 'ELF' ||
  { echo "bin/cavmap-check is not the program"; exit 1; }
"$unpacked/bin/cavmap-check" "$work/tm011.txt.bfm" --frequency 3023.7 >"$work/report" ||
  { echo "cavmap-check of the sample's map ended with status $?"; tail -3 "$work/report"; exit 1; }
grep -qx 'verdict: consistent' "$work/report" || { echo "not consistent: $(tail -1 "$work/report")"; exit 1; }
"$unpacked/bin/cavmap-plot" --check "$work/tm011.txt.bfm" >/dev/null
echo "unpacked and converted with $(basename "$tarball")"
