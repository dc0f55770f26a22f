#!/usr/bin/env bash
# Installs what seamLoss needs on a Debian machine with R. Safe to run again:
# it installs only what is missing. Needs root for apt-get; without it, it
# says what is missing and goes on.
# Usage: bash tools/install-deps.sh [demo]
#   demo: only what the demo uses beside R itself (DNAcopy, changepoint);
#   without it: everything that building and testing every part needs.
set -euo pipefail
what=${1:-all}

demo_debian=(r-bioc-dnacopy)
test_debian=(
  cmake g++ pkg-config valgrind
  libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  r-cran-testthat r-cran-withr r-cran-roxygen2 r-cran-bench r-cran-knitr r-cran-rmarkdown pandoc
  qpdf  # R CMD check --as-cran needs it once the package has a vignette
  r-cran-future r-cran-future.apply r-cran-progressr r-cran-data.table
  r-cran-ggplot2 r-cran-tibble   # autoplot() methods; tibble input kept as tibble
  r-cran-jsonlite                # reading the Turing change-point dataset's JSON
  r-cran-collapse                # measured as an optional fast path of the readers
  r-cran-pkgdown            # the documentation site (tools/site.sh)
  chromium python3          # its browser check (tests/site/check_site.py)
  # The cluster check (tests/cluster): a one-node SLURM cluster and the
  # future plan that submits to it (the check runs daemons of its own).
  slurmctld slurmd slurm-client munge r-cran-future.batchtools
  r-cran-brew               # the job template brewed by the package tests
  # the Python package (python/): built by pip from the checkout, tested
  # with pytest; pandas for its tables, venv for the README's install,
  # matplotlib for its plots, mypy for its type hints
  python3-numpy python3-setuptools python3-pip python3-dev python3-pytest python3-pandas
  python3-venv python3-matplotlib python3-mypy
)
case $what in
  demo) debian_packages=("${demo_debian[@]}") ;;
  all) debian_packages=("${demo_debian[@]}" "${test_debian[@]}") ;;
  *) echo "usage: install-deps.sh [demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "install-deps: not root; missing Debian packages: ${missing[*]}" >&2
  fi
fi

# changepoint, like DNAcopy, is in Suggests: seamLoss runs without it, the
# demo, tests and vignette skip it when it is absent, but R CMD check
# --as-cran needs every suggested package (offline it cannot even ask CRAN
# about a missing one, and stops). It comes from CRAN, so a failure here is
# reported, not fatal.
if ! Rscript -e 'quit(status = !requireNamespace("changepoint", quietly = TRUE))' >/dev/null 2>&1; then
  echo "install-deps: installing the suggested R package changepoint from CRAN"
  Rscript -e 'install.packages("changepoint", quiet = TRUE)' >/dev/null 2>&1 ||
    echo "install-deps: changepoint could not be installed; the demo will say so, and R CMD check --as-cran will stop" >&2
fi

# The runner's tests run once more under the current future from CRAN
# (test-benchmark_dispatch.R), beside Debian's older one: the two handle a
# worker that died differently. It goes into a library of its own, never
# on R's paths; a failure here is reported, not fatal (the test skips).
if [ "$what" = all ]; then
  future_lib=${SEAMLOSS_FUTURE_CRAN_LIB:-/opt/seamloss/future-cran}
  if [ ! -f "$future_lib/future/DESCRIPTION" ]; then
    echo "install-deps: installing the current future from CRAN into $future_lib (for the runner's tests)"
    mkdir -p "$future_lib" 2>/dev/null &&
      Rscript -e "install.packages('future', lib = '$future_lib', quiet = TRUE)" >/dev/null 2>&1 &&
      [ -f "$future_lib/future/DESCRIPTION" ] ||
      echo "install-deps: future could not be installed into $future_lib; the runner's test under it will skip" >&2
  fi
fi
