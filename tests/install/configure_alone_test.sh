#!/usr/bin/env bash
# The program alone configures with only a compiler and CMake: neither GoogleTest nor
# Google Benchmark may be required, whether the tests are asked for or not.
#   configure_alone_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for testing in OFF ON; do
  "$cmake" --no-warn-unused-cli -S "$source" -B "$scratch/build-$testing" -DBUILD_TESTING=$testing \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
  if grep -qi 'warning' "$scratch/log"; then cat "$scratch/log"; exit 1; fi
  echo "configured with BUILD_TESTING=$testing and neither GoogleTest nor Google Benchmark"
done
