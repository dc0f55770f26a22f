#!/usr/bin/env bash
# Installs the R package from a private copy of its sources into a library in
# the build tree. R CMD INSTALL compiles in place, and src/ links to the
# top-level scoring/ and r_interface/: building from the checkout would leave
# object files there for other builds and R CMD build to trip over.
# Usage: install_package.sh <source dir> <library dir> plain|<Makevars file>
set -euo pipefail
src=$1 lib=$2 flavour=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seamLoss"
for part in DESCRIPTION NAMESPACE LICENSE R src scoring r_interface man inst data tests; do
  [ -e "$src/$part" ] && cp -a "$src/$part" "$work/seamLoss/"
done
rm -rf "$lib" && mkdir -p "$lib"
if [ "$flavour" = plain ]; then
  R CMD INSTALL -l "$lib" "$work/seamLoss"
else
  # The install's load test runs in R, which needs the sanitizer runtime first.
  LD_PRELOAD=$(gcc -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
    R_MAKEVARS_USER="$flavour" R CMD INSTALL -l "$lib" "$work/seamLoss"
  nm -D "$lib/seamLoss/libs/seamLoss.so" | grep -q __asan_report ||
    { echo "the sanitized package is not instrumented" >&2; exit 1; }
fi
