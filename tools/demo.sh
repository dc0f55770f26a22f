#!/usr/bin/env bash
# The quick start: sets up what is missing, installs the package into a
# project-local library (./.rlib) and runs the demo, which writes its tables
# and plots to ./demo-output.
# Usage: bash tools/demo.sh
# Environment, for CI and for trying things out:
#   SEAMLOSS_DEMO_LIB     library to install into (default: ./.rlib)
#   SEAMLOSS_DEMO_OUTPUT  folder for the tables and plots (default: ./demo-output)
#   SEAMLOSS_SKIP_DEPS=1  do not run tools/install-deps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib=${SEAMLOSS_DEMO_LIB:-$root/.rlib}
output=${SEAMLOSS_DEMO_OUTPUT:-$root/demo-output}

if ! command -v Rscript >/dev/null; then
  echo "demo: R is not installed (Debian: apt-get install r-base-dev)" >&2
  exit 1
fi
if [ "${SEAMLOSS_SKIP_DEPS:-0}" != 1 ]; then
  bash "$root/tools/install-deps.sh"
fi

# Install from a tarball of a staged copy, not from the checkout itself: an
# in-place install would leave object files in scoring/ and r_interface/,
# which the CMake build and other checks share. The vignette is not needed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$lib"
echo "demo: installing seamLoss into $lib"
bash "$root/tools/stage-package.sh" "$root" "$work/stage"
(cd "$work" && R CMD build --no-build-vignettes --no-manual stage/seamLoss >build.log 2>&1) ||
  { cat "$work/build.log" >&2; exit 1; }
R CMD INSTALL --no-docs -l "$lib" "$work"/seamLoss_*.tar.gz >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }

echo "demo: running demo/run_demo.R"
echo
R_LIBS="$lib${R_LIBS:+:$R_LIBS}" Rscript "$root/demo/run_demo.R" "$output"
