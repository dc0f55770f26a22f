#!/usr/bin/env bash
# The R package's checks, one step per ctest entry:
#   package.sh <step> <source dir> <work dir>
# Steps: build (stage the sources and R CMD build the tarball), contents
# (what the tarball carries), install (into <work>/rlib), testthat (the suite
# against that library), exports (of the installed seamLoss.so), check
# (R CMD check --as-cran on the tarball, offline).
# Every step works in <work>; nothing is written into the source tree.
set -euo pipefail
step=$1
src=$(cd "$2" && pwd)
work=$3
mkdir -p "$work"
work=$(cd "$work" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

tarball() {
  local found=("$work"/dist/seamLoss_*.tar.gz)
  [[ -f ${found[0]} ]] || { echo "no tarball in $work/dist: run the build step" >&2; exit 1; }
  echo "${found[0]}"
}

case $step in
build)
  # R CMD build gets a staged copy of the repository's files (see
  # tools/stage-package.sh for why).
  rm -rf "$work/stage" "$work/dist"
  mkdir -p "$work/dist"
  bash "$src/tools/stage-package.sh" "$src" "$work/stage"
  cd "$work/dist"
  R CMD build --no-manual "$work/stage/seamLoss"
  ls -l "$(tarball)"
  ;;
contents)
  tb=$(tarball)
  listing=$(tar -tzf "$tb")
  fail=0
  for f in src/Makevars src/scoring/seamloss.h src/scoring/error_details.cpp \
           src/scoring/total_error.cpp src/scoring/exact_arithmetic.h \
           src/r_interface/total_error_entry.cpp src/r_interface/details_entry.cpp; do
    grep -qx "seamLoss/$f" <<<"$listing" || { echo "missing from the tarball: $f"; fail=1; }
  done
  # Compiled files and CMake trees stay out; at the top only what a package
  # has; R CMD build's own build/ holds only the vignette index and the
  # partial Rd database.
  bad=$( { grep -E '\.(o|so|a|dll)$|CMakeCache\.txt|CMakeFiles/' <<<"$listing"
           grep -vE '^seamLoss/((DESCRIPTION|NAMESPACE|README\.md|NEWS\.md)$|(R|man|src|tests|vignettes|data|inst|build)(/|$))' <<<"$listing" | grep -vx 'seamLoss/'
           grep -E '^seamLoss/build/.' <<<"$listing" | grep -vE '^seamLoss/build/(vignette\.rds|partial\.rdb)$'
         } || true)
  if [[ -n $bad ]]; then
    echo "does not belong in the tarball:"; echo "$bad"; fail=1
  fi
  # The sources under src/ must be files, not links back out of the package.
  if links=$(tar -tvzf "$tb" | grep '^l'); then
    echo "links in the tarball:"; echo "$links"; fail=1
  fi
  [[ $fail == 0 ]] && echo "tarball contents OK: $(wc -l <<<"$listing") entries"
  exit $fail
  ;;
install)
  rm -rf "$work/rlib"
  mkdir -p "$work/rlib"
  R CMD INSTALL -l "$work/rlib" "$(tarball)"
  ;;
testthat)
  # The tests of the staged copy, so that testthat's files land in <work>.
  tests="$work/stage/seamLoss/tests/testthat"
  [[ -d $tests ]] || { echo "no staged tests: run the build step" >&2; exit 1; }
  R_LIBS="$work/rlib" Rscript --vanilla -e '
    .libPaths(c(Sys.getenv("R_LIBS"), .libPaths()))
    stopifnot(startsWith(find.package("seamLoss"), Sys.getenv("R_LIBS")))
    library(testthat)
    res <- test_dir(commandArgs(TRUE)[1], package = "seamLoss", load_package = "installed",
                    reporter = "summary", stop_on_failure = TRUE, stop_on_warning = TRUE)
    invisible(res)' "$tests"
  ;;
exports)
  lib="$work/rlib/seamLoss/libs/seamLoss.so"
  [[ -f $lib ]] || { echo "not installed: $lib" >&2; exit 1; }
  got=$(nm -D --defined-only "$lib" | awk '{print $2, $3}' | sort)
  want=$(printf 'T %s\n' compare_bases errorDetails errorDetails_interface seamLoss seamLoss_interface | sort)
  echo "$got"
  if [[ $got != "$want" ]]; then
    echo "expected exactly these exports of $lib:"; echo "$want"; exit 1
  fi
  ;;
check)
  tb=$(tarball)
  rm -rf "$work/check"
  mkdir -p "$work/check"
  cd "$work/check"
  echo 'options(repos = character())' > norepos.Rprofile
  status=0
  R_PROFILE_USER="$work/check/norepos.Rprofile" _R_CHECK_CRAN_INCOMING_REMOTE_=false \
    _R_CHECK_SYSTEM_CLOCK_=false R CMD check --as-cran --no-manual "$tb" || status=$?
  log="$work/check/seamLoss.Rcheck/00check.log"
  Rscript --vanilla "$here/check_log.R" "$log"
  echo "R CMD check exit status $status"
  exit $status
  ;;
*)
  echo "unknown step: $step" >&2; exit 2
  ;;
esac
