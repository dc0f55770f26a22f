#!/usr/bin/env bash
# Installs the R package built with AddressSanitizer and UBSan into a library
# of the build tree, by the same road as every other install
# (tools/package.sh, which never reuses objects of an earlier build).
# Usage: install_sanitized.sh <source dir> <library dir> <Makevars file>
set -euo pipefail
src=$1 lib=$2 makevars=$3
# The install's load test runs in R, which needs the sanitizer runtime first.
LD_PRELOAD=$(gcc -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
  bash "$src/tools/package.sh" install "$lib" --makevars "$makevars"
so="$lib/seamLoss/libs/seamLoss.so"
if ! nm -D "$so" | grep -q __asan_report; then
  echo "$so has no AddressSanitizer symbols: the flags of $makevars did not reach the" \
       "compiler (for C++17, R compiles with CXX17FLAGS; see that file)" >&2
  exit 1
fi
echo "the sanitized package is instrumented: $so"
