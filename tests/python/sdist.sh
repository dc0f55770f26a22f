#!/usr/bin/env bash
# The Python package's source distribution: made by `setup.py sdist` from a
# copy of the checkout's python/ and scoring/, it must carry the scoring
# sources, and build and score where no checkout lies around it.
# Usage: sdist.sh SOURCE_DIR WORK
# Exits 77 (skipped) where the interpreter lacks numpy, setuptools or pip.
set -euo pipefail
src=$(cd "$1" && pwd) work=$2
py=${SEAMLOSS_PYTHON:-/usr/bin/python3}
[[ -x $py ]] || py=$(command -v python3 || true)
for m in numpy setuptools pip; do
  if [[ -z $py ]] || ! "$py" -c "import $m" 2>/dev/null; then
    echo "sdist: no python3 with $m; skipped"; exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work/checkout" "$work/elsewhere"
cp -r "$src/python" "$src/scoring" "$work/checkout/"
rm -rf "$work/checkout/python/build" "$work/checkout/python/src/"*.egg-info
(cd "$work/checkout/python" && "$py" setup.py -q sdist -d "$work/dist" >"$work/sdist.log" 2>&1) ||
  { cat "$work/sdist.log" >&2; exit 1; }
tarball=$(ls "$work"/dist/seamloss-*.tar.gz)
listing=$(tar -tzf "$tarball")
for f in setup.py pyproject.toml README.md ext/core.h ext/convert.cpp ext/sort.cpp ext/entries.cpp \
         src/seamloss/__init__.py src/seamloss/py.typed src/seamloss/_core.pyi scoring/seamloss.h scoring/exact_arithmetic.h scoring/error_details.cpp \
         scoring/total_error.cpp; do
  grep -q "^seamloss-[^/]*/$f\$" <<<"$listing" || { echo "sdist: $f is missing from $tarball" >&2; exit 1; }
done
# Built from the tarball alone, far from any checkout.
tar -C "$work/elsewhere" -xzf "$tarball"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PIP_ROOT_USER_ACTION=ignore \
  "$py" -m pip install --quiet --no-deps --no-build-isolation --target "$work/site" \
  "$work"/elsewhere/seamloss-*/
cd "$work"
PYTHONPATH=$work/site PYTHONDONTWRITEBYTECODE=1 "$py" -c '
import seamloss, sys
assert seamloss.__file__.startswith(sys.argv[1]), seamloss.__file__
assert seamloss.seam_loss([10, 30], [15, 12], 40) == 2.2
import os
assert os.path.isfile(os.path.join(os.path.dirname(seamloss.__file__), "py.typed"))
print("sdist: built from the tarball alone and scored")' "$work/site"
