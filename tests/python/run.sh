#!/usr/bin/env bash
# The Python package's ctest entry: installs the package into WORK by
# tools/python-install.sh (a copy built by pip; nothing fetched, nothing
# installed system-wide, nothing written into the checkout), then runs the
# pytest suite against that copy, with the R package of RLIB for the
# cross-language check.
# Usage: run.sh SOURCE_DIR WORK RLIB
# Exits 77 (ctest's skip) when the interpreter lacks numpy, pytest or pip.
set -euo pipefail
src=$(cd "$1" && pwd) work=$2 rlib=$3
py=${SEAMLOSS_PYTHON:-/usr/bin/python3}
[[ -x $py ]] || py=$(command -v python3 || true)
if [[ -z $py ]]; then echo "python: no python3; skipped"; exit 77; fi
if ! "$py" -c "import pytest" 2>/dev/null; then
  echo "python: $py has no pytest (Debian: apt-get install python3-pytest, or bash tools/install-deps.sh); skipped"
  exit 77
fi
"$py" -c 'import pandas' 2>/dev/null ||
  echo "python: pandas is not installed: the tests of score_many() and the tables are skipped"
status=0
site=$(bash "$src/tools/python-install.sh" "$work" "$py") || status=$?
if [[ $status == 77 ]]; then echo "python: skipped"; exit 77; fi
[[ $status == 0 ]] || exit "$status"

cd "$work"
export PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1
export SEAMLOSS_R_LIB=$rlib SEAMLOSS_REQUIRE_R=1
# The tests must see the installed copy, not the sources.
"$py" -c 'import seamloss, sys; sys.exit(not seamloss.__file__.startswith(sys.argv[1]))' "$site"
# The suite lives in python/tests (where `pytest python/` finds it); test
# files still left here run with it.
extra=()
for f in "$src"/tests/python/test_*.py; do [[ -e $f ]] && extra+=("$f"); done
exec "$py" -m pytest -p no:cacheprovider -q -rs "$src/python/tests" "${extra[@]}"
