#!/usr/bin/env bash
# cmake --install puts the program at PREFIX/bin/cavmap, and the installed program runs.
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/cavmap" || { echo "no $prefix/bin/cavmap after the install"; exit 1; }
version=$("$prefix/bin/cavmap" --version)
case $version in
  "cavmap "*) echo "installed: $version" ;;
  *) echo "unexpected --version output: $version"; exit 1 ;;
esac
