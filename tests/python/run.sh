#!/usr/bin/env bash
# The Python package's ctest entry: installs the package from a copy of the
# checkout's python/ and scoring/ folders into a folder of WORK (pip
# --target, nothing fetched, nothing installed system-wide, nothing written
# into the checkout), then runs the pytest suite against that copy, with the
# R package of RLIB for the cross-language check.
# Usage: run.sh SOURCE_DIR WORK RLIB
# Exits 77 (ctest's skip) when the interpreter lacks numpy, pytest or pip.
set -euo pipefail
src=$(cd "$1" && pwd) work=$2 rlib=$3
# Debian's interpreter, which has Debian's numpy; another python3 on PATH
# (pyenv, say) may not. SEAMLOSS_PYTHON chooses another.
py=${SEAMLOSS_PYTHON:-/usr/bin/python3}
[[ -x $py ]] || py=$(command -v python3 || true)
if [[ -z $py ]]; then echo "python: no python3; skipped"; exit 77; fi
for m in numpy pytest pip setuptools; do
  if ! "$py" -c "import $m" 2>/dev/null; then
    echo "python: $py has no $m (Debian: apt-get install python3-numpy python3-pytest python3-pip python3-setuptools python3-dev, or bash tools/install-deps.sh); skipped"
    exit 77
  fi
done
"$py" -c 'import pandas' 2>/dev/null ||
  echo "python: pandas is not installed: the tests of score_many() and the tables are skipped"

rm -rf "$work"
mkdir -p "$work/checkout"
cp -r "$src/python" "$src/scoring" "$work/checkout/"
rm -rf "$work/checkout/python/build" "$work/checkout/python/src/"*.egg-info
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PIP_ROOT_USER_ACTION=ignore
"$py" -m pip install --quiet --no-deps --no-build-isolation --target "$work/site" \
  "$work/checkout/python"

cd "$work"
export PYTHONPATH=$work/site PYTHONDONTWRITEBYTECODE=1
export SEAMLOSS_R_LIB=$rlib SEAMLOSS_REQUIRE_R=1
# The tests must see the installed copy, not the sources.
"$py" -c 'import seamloss, sys; sys.exit(not seamloss.__file__.startswith(sys.argv[1]))' "$work/site"
exec "$py" -m pytest -p no:cacheprovider -q -rs "$src/tests/python"
