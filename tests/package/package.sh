#!/usr/bin/env bash
# The R package's checks, one step per ctest entry:
#   package.sh <step> <source dir> <work dir> <library>
# Steps: build (the tarball, by tools/package.sh), contents (what the tarball
# carries), install (into <library>), testthat (the suite against that
# library), check (R CMD check --as-cran on the tarball, offline), staging
# (what tools/package.sh promises: no objects of an earlier build reach a
# stage, and a missing tracked file is named).
# Every step works in <work>; nothing is written into the source tree.
set -euo pipefail
step=$1
src=$(cd "$2" && pwd)
work=$3
lib=$4
mkdir -p "$work"
work=$(cd "$work" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
road="$src/tools/package.sh"

tarball() {
  local found=("$work"/dist/seamLoss_*.tar.gz)
  [[ -f ${found[0]} ]] || { echo "no tarball in $work/dist: run the build step" >&2; exit 1; }
  echo "${found[0]}"
}

case $step in
build)
  bash "$road" build "$work/dist"
  ls -l "$(tarball)"
  ;;
contents)
  tb=$(tarball)
  listing=$(tar -tzf "$tb")
  fail=0
  for f in src/Makevars src/install.libs.R src/scoring/seamloss.h src/scoring/error_details.cpp \
           src/scoring/total_error.cpp src/scoring/exact_arithmetic.h \
           src/r_interface/total_error_entry.cpp src/r_interface/details_entry.cpp \
           demo/00Index tests/testthat.R inst/templates/slurm.tmpl; do
    grep -qx "seamLoss/$f" <<<"$listing" || { echo "missing from the tarball: $f"; fail=1; }
  done
  # Compiled files and CMake trees stay out; at the top only what a package
  # has; of tests/ only R's own; R CMD build's own build/ holds only the
  # vignette index and the partial Rd database.
  bad=$( { grep -E '\.(o|so|a|dll|d)$|CMakeCache\.txt|CMakeFiles/' <<<"$listing"
           grep -vE '^seamLoss/((DESCRIPTION|NAMESPACE|README\.md|NEWS\.md)$|(R|man|src|tests|vignettes|data|demo|inst|build)(/|$))' <<<"$listing" | grep -vx 'seamLoss/'
           grep -E '^seamLoss/tests/.' <<<"$listing" | grep -vE '^seamLoss/tests/(testthat\.R$|testthat(/|$))'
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
  bash "$road" install "$lib" --from "$(tarball)"
  ;;
testthat)
  # The tests of the staged copy, so that testthat's files land in <work>.
  tests="$work/dist/stage/seamLoss/tests/testthat"
  [[ -d $tests ]] || { echo "no staged tests: run the build step" >&2; exit 1; }
  log="$work/testthat.log"
  status=0
  R_LIBS="$lib" Rscript --vanilla -e '
    .libPaths(c(Sys.getenv("R_LIBS"), .libPaths()))
    stopifnot(startsWith(find.package("seamLoss"), Sys.getenv("R_LIBS")))
    library(testthat)
    res <- test_dir(commandArgs(TRUE)[1], package = "seamLoss", load_package = "installed",
                    reporter = "summary", stop_on_failure = TRUE, stop_on_warning = TRUE)
    invisible(res)' "$tests" 2>&1 | tee "$log" || status=$?
  # R reports an unbalanced protection stack after a .Call on stderr only,
  # as text that no test sees; it is a fault all the same.
  if grep -q "stack imbalance" "$log"; then
    echo "R reported a stack imbalance during the tests (see above)" >&2
    status=1
  fi
  exit "$status"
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
staging)
  # A scratch clone of the checkout as it is (uncommitted changes
  # included), in which an earlier in-place install left its objects and
  # one tracked file has gone missing.
  scratch="$work/staging"
  rm -rf "$scratch"
  git clone -q --no-hardlinks "$src" "$scratch/checkout"
  while IFS= read -r -d '' f; do
    [[ -e $src/$f || -L $src/$f ]] && printf '%s\0' "$f"
  done < <(git -C "$src" ls-files -z --cached --others --exclude-standard) |
    (cd "$src" && tar --null --no-recursion -cf - -T -) | tar -C "$scratch/checkout" -xf -
  git -C "$scratch/checkout" add -A
  echo "not an object" > "$scratch/checkout/src/error_details.o"
  echo "not a library" > "$scratch/checkout/src/seamLoss.so"
  echo "not a dependency list" > "$scratch/checkout/src/error_details.d"
  bash "$scratch/checkout/tools/package.sh" stage "$scratch/stage" >/dev/null
  left=$(cd "$scratch/stage/seamLoss" && find . -name '*.o' -o -name '*.so' -o -name '*.d')
  [[ -z $left ]] || { echo "objects of an earlier build reached the stage:"; echo "$left"; exit 1; }
  [[ -f $scratch/stage/seamLoss/src/scoring/error_details.cpp && ! -L $scratch/stage/seamLoss/src/scoring ]] ||
    { echo "the stage lacks a real copy of the scoring sources in src/"; exit 1; }
  echo "a stage holds no objects of an earlier build, and real copies of the sources in src/"
  rm "$scratch/checkout/R/seamLoss.R"
  status=0
  out=$(bash "$scratch/checkout/tools/package.sh" stage "$scratch/stage2" 2>&1) || status=$?
  echo "$out"
  if [[ $status == 0 ]] || ! grep -q "R/seamLoss.R" <<<"$out"; then
    echo "a missing tracked file must stop the staging with a message naming it" >&2
    exit 1
  fi
  echo "a missing tracked file stops the staging, named"
  # A checkout on a filesystem without links, where git writes each link as
  # a small file holding its target: the road still stages real sources, and
  # an in-place install still finds them.
  git clone -q -c core.symlinks=false "$scratch/checkout" "$scratch/nolinks"
  [[ -f $scratch/nolinks/src/scoring && ! -L $scratch/nolinks/src/scoring ]] ||
    { echo "the clone without links has a link in src/"; exit 1; }
  bash "$scratch/nolinks/tools/package.sh" stage "$scratch/stage3" >/dev/null
  [[ -f $scratch/stage3/seamLoss/src/scoring/error_details.cpp ]] ||
    { echo "a checkout without links gave a stage without the scoring sources"; exit 1; }
  mkdir -p "$scratch/nolinks-lib"
  (cd "$scratch/nolinks" && R CMD INSTALL --no-docs --no-test-load -l "$scratch/nolinks-lib" . \
     >"$scratch/nolinks-install.log" 2>&1) ||
    { cat "$scratch/nolinks-install.log"; echo "an in-place install without links failed"; exit 1; }
  [[ -f $scratch/nolinks-lib/seamLoss/libs/seamLoss.so ]] ||
    { echo "an in-place install without links made no library"; exit 1; }
  echo "a checkout without links stages and installs in place"
  ;;
*)
  echo "unknown step: $step" >&2; exit 2
  ;;
esac
