#!/usr/bin/env bash
# The quick start: installs what the demo uses (as root: DNAcopy from Debian,
# changepoint from CRAN), installs the package into a project-local library
# (./.rlib) and runs the package's demo, which writes its tables and plots to
# ./demo-output.
# Usage: bash tools/demo.sh
# Environment, for CI and for trying things out:
#   SEAMLOSS_DEMO_LIB     library to install into (default: ./.rlib)
#   SEAMLOSS_DEMO_OUTPUT  folder for the tables and plots (default: ./demo-output)
#   SEAMLOSS_SKIP_DEPS=1  do not run tools/install-deps.sh
#   SEAMLOSS_DEMO_WITHOUT=DNAcopy,changepoint  run as if those were absent
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib=${SEAMLOSS_DEMO_LIB:-$root/.rlib}
output=${SEAMLOSS_DEMO_OUTPUT:-$root/demo-output}

if ! command -v Rscript >/dev/null; then
  echo "demo: R is not installed (Debian: apt-get install r-base-dev)" >&2
  exit 1
fi
if [ "${SEAMLOSS_SKIP_DEPS:-0}" != 1 ]; then
  bash "$root/tools/install-deps.sh" demo
fi

echo "demo: installing seamLoss into $lib"
bash "$root/tools/package.sh" install "$lib" >/dev/null

echo "demo: running demo(\"seamLoss\", package = \"seamLoss\")"
echo
R_LIBS="$lib${R_LIBS:+:$R_LIBS}" SEAMLOSS_DEMO_OUTPUT="$output" Rscript -e '
  options(seamLoss.demo.output = Sys.getenv("SEAMLOSS_DEMO_OUTPUT"))
  demo("seamLoss", package = "seamLoss", ask = FALSE, echo = FALSE)'
