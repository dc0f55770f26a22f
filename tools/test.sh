#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the library and the test
# programs from a clean build tree, and runs them all through ctest.
# Usage: bash tools/test.sh [extra ctest arguments, e.g. -L native]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
build=${SEAMLOSS_BUILD_DIR:-build}
rm -rf "$build"
cmake -S . -B "$build" -DSEAMLOSS_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
