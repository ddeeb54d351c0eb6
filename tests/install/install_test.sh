#!/usr/bin/env bash
# cmake --install puts the programs at PREFIX/bin/cavmap and PREFIX/bin/cavmap-check, both
# linked statically where the build links so (no shared library, not even the C library's
# loader; a sanitized build links the sanitizers' runtimes dynamically), and they run: the
# installed cavmap converts the sample and the installed cavmap-check finds its map
# consistent, where no Python is on the PATH.
#   install_test.sh CMAKE BUILD_DIR SAMPLE static|dynamic
set -euo pipefail
cmake=$1
build=$2
sample=$3
linking=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for program in cavmap cavmap-check; do
  test -x "$prefix/bin/$program" || { echo "no $prefix/bin/$program after the install"; exit 1; }
  if [[ $linking == static ]] && command -v readelf >/dev/null 2>&1 && readelf -d "$prefix/bin/$program" | grep -q NEEDED; then
    echo "$program needs shared libraries:"
    readelf -d "$prefix/bin/$program" | grep NEEDED
    exit 1
  fi
done
version=$("$prefix/bin/cavmap" --version)
case $version in
  "cavmap "*) echo "installed: $version" ;;
  *) echo "unexpected --version output: $version"; exit 1 ;;
esac
"$prefix/bin/cavmap-check" --help | grep -q '^usage: cavmap-check' ||
  { echo "the installed cavmap-check gives no usage"; exit 1; }
mkdir "$prefix/work"
cp "$sample" "$prefix/work/tm011.txt"
cd "$prefix/work"
# Nothing but the installed programs on the PATH: no Python, no shell tools.
PATH=$prefix/bin cavmap tm011.txt --side -1 >/dev/null
PATH=$prefix/bin cavmap-check tm011.txt.bfm --frequency 3023.7 >report ||
  { echo "the installed cavmap-check ended with status $?:"; tail -3 report; exit 1; }
grep -qx 'verdict: consistent' report || { echo "not consistent: $(tail -1 report)"; exit 1; }
echo "the installed cavmap-check finds the sample's map consistent"
