#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the library and the test
# programs from a clean build tree, and runs them all through ctest.
# Usage: bash tools/test.sh [extra ctest arguments, e.g. -L native]
# SEAMLOSS_BUILD_DIR names the build tree (default: build); it is deleted
# first, so it must be a build tree of this project, or not exist yet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
build=${SEAMLOSS_BUILD_DIR:-build}
if [ -e "$build" ]; then
  if [ ! -f "$build/CMakeCache.txt" ] ||
     ! grep -q "^seamLoss_SOURCE_DIR:STATIC=$(pwd)$" "$build/CMakeCache.txt"; then
    echo "test: $build exists but is not a build tree of this checkout; not deleting it" \
         "(remove it yourself, or set SEAMLOSS_BUILD_DIR to another folder)" >&2
    exit 1
  fi
  rm -rf "$build"
fi
cmake -S . -B "$build" -DSEAMLOSS_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
