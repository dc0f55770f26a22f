#!/usr/bin/env bash
# The R side under AddressSanitizer + UBSan: the package built with both
# sanitizers (hardening_install_package_asan) and loaded into the stock R,
# with the sanitizer runtime preloaded. Runs the package's testthat suite,
# every entry and error path (entries.R), the .C entry's table
# (tests/native/dot_c_entry.R), the bad-input table (bad_input.R, whose child
# R processes inherit the preload) and gctorture.R.
# Usage: asan_r.sh <source dir> <library holding the sanitized seamLoss>
set -euo pipefail
src=$1
export SEAMLOSS_RLIB=$2
here=$(cd "$(dirname "$0")/.." && pwd)
export LD_PRELOAD=$(gcc -print-file-name=libasan.so)
# Leaks are judged by valgrind (hardening_valgrind): ASan's leak check reports
# one in a helper that R's shell wrapper starts, which is not this library.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rscript="Rscript --vanilla"

echo "== testthat suite against the sanitized package"
(cd "$src/tests" && R_LIBS="$SEAMLOSS_RLIB" $rscript -e '
  library(testthat); library(seamLoss, lib.loc = Sys.getenv("SEAMLOSS_RLIB"))
  r <- test_dir("testthat", package = "seamLoss", load_package = "installed",
                reporter = "check", stop_on_failure = TRUE)')
echo "== entries.R"
$rscript "$here/r/entries.R"
echo "== dot_c_entry.R"
$rscript "$src/tests/native/dot_c_entry.R" --installed
echo "== bad_input.R"
$rscript "$here/r/bad_input.R"
echo "== gctorture.R"
$rscript "$here/r/gctorture.R"
