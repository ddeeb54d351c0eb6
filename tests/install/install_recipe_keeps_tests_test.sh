#!/usr/bin/env bash
# Configuring build/ without the tests (-DBUILD_TESTING=OFF, as an install might) must not
# leave the test workflow without tests: its configure step asks for them again, whatever the
# cache holds. Run on a copy of the sources, so that the build under test is never touched.
#   install_recipe_keeps_tests_test.sh CMAKE CTEST SOURCE_DIR
set -euo pipefail
cmake=$1
ctest=$2
source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tar -C "$source" --exclude='./.git' --exclude='./build*' -cf - . | tar -C "$scratch" -xf -
cd "$scratch"
"$cmake" --preset default -DBUILD_TESTING=OFF >log 2>&1 || { cat log; exit 1; }
# The configure step of `cmake --workflow --preset test`.
"$cmake" --preset default >log 2>&1 || { cat log; exit 1; }
listed=$("$ctest" --test-dir build -N | awk '/^Total Tests:/ {print $3}')
if [[ -z $listed || $listed -eq 0 ]]; then
  echo "after an install configure with BUILD_TESTING=OFF, the test preset lists no test"
  grep BUILD_TESTING build/CMakeCache.txt
  exit 1
fi
echo "the test preset configures $listed tests after a configure with BUILD_TESTING=OFF"
