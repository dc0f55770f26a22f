#!/usr/bin/env bash
# Every hardening check, locally: configures a build tree of its own (default
# build-hardening/, or $SEAMLOSS_BUILD_DIR), builds it and runs
# `ctest -L hardening`. Extra arguments go to ctest, e.g. -R fuzz or -V.
# SEAMLOSS_FUZZ_SECONDS sets the length of the fuzzing run (default 45).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${SEAMLOSS_BUILD_DIR:-build-hardening}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B "$build" -DSEAMLOSS_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest -L hardening --output-on-failure -j "$jobs" "$@"
