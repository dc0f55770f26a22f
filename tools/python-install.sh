#!/usr/bin/env bash
# Installs the Python package seamloss into a folder, as the tests and the
# benchmarks use it: pip builds it from a copy of python/ and scoring/ made
# in WORK (so that the checkout gets no build/ folder), with nothing fetched
# and nothing installed system-wide; then PYTHONPATH=WORK/site finds it.
# Usage: bash tools/python-install.sh WORK [PYTHON]
#   PYTHON: the interpreter (default: $SEAMLOSS_PYTHON, else /usr/bin/python3,
#   Debian's, which has Debian's numpy, else python3 on PATH)
# Exits 77 when the interpreter lacks numpy, setuptools or pip, saying which.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:?usage: python-install.sh WORK [PYTHON]}
py=${2:-${SEAMLOSS_PYTHON:-/usr/bin/python3}}
[[ -x $py ]] || py=$(command -v python3 || true)
if [[ -z $py ]]; then echo "python-install: no python3" >&2; exit 77; fi
for m in numpy setuptools pip; do
  if ! "$py" -c "import $m" 2>/dev/null; then
    echo "python-install: $py has no $m (Debian: apt-get install python3-numpy python3-setuptools python3-pip python3-dev, or bash tools/install-deps.sh)" >&2
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work/checkout"
cp -r "$root/python" "$root/scoring" "$work/checkout/"
rm -rf "$work/checkout/python/build" "$work/checkout/python/src/"*.egg-info
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PIP_ROOT_USER_ACTION=ignore \
  "$py" -m pip install --quiet --no-deps --no-build-isolation --target "$work/site" \
  "$work/checkout/python"
echo "$work/site"
