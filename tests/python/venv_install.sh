#!/usr/bin/env bash
# The install of python/README.md, run as written: its shell block (but the
# apt-get line, which the machine's setup has run) in a copy of the
# checkout's python/ and scoring/, into a clean venv; the venv's python must
# import the venv's seamloss and print what the block says it prints.
# Usage: venv_install.sh SOURCE_DIR WORK
# Exits 77 (skipped) where /usr/bin/python3 cannot make a venv with pip.
set -euo pipefail
src=$(cd "$1" && pwd) work=$2
py=/usr/bin/python3
if [[ ! -x $py ]] || ! "$py" -c 'import venv, ensurepip, numpy, setuptools' 2>/dev/null; then
  echo "venv_install: $py cannot make a venv with pip and Debian's numpy; skipped"; exit 77
fi
rm -rf "$work"
mkdir -p "$work/checkout"
cp -r "$src/python" "$src/scoring" "$work/checkout/"
rm -rf "$work/checkout/python/build" "$work/checkout/python/src/"*.egg-info
# The first ```sh block of the Install section, its continued lines joined.
"$py" - "$src/python/README.md" >"$work/install.sh" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
section = text[text.index("## Install"):]
block = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
lines = block.replace("\\\n", " ").splitlines()
print("set -euo pipefail")
for line in lines:
    if line.strip().startswith("apt-get"):
        continue   # the machine's own setup installs the Debian packages
    print(line)
PY
grep -q "pip install" "$work/install.sh" || { echo "venv_install: no pip install in the README's block" >&2; exit 1; }
cd "$work/checkout"
out=$(PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PYTHONDONTWRITEBYTECODE=1 \
      bash "$work/install.sh" 2>"$work/install.log") || { cat "$work/install.log" >&2; exit 1; }
[[ $(tail -n1 <<<"$out") == 2.2 ]] || { echo "venv_install: printed '$out', not 2.2" >&2; exit 1; }
.venv/bin/python -c '
import os, sys, seamloss
assert seamloss.__file__.startswith(os.path.abspath(".venv")), seamloss.__file__
print("venv_install: the README install works as written (%s, seamloss %s)" % (
    sys.version.split()[0], seamloss.__version__))'
# An interpreter without numpy (a venv that does not see Debian's) is told
# plainly what the build needs and which interpreter has it.
"$py" -m venv "$work/plain"
if "$work/plain/bin/python" -c 'import setuptools' 2>/dev/null; then
  if PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 "$work/plain/bin/pip" install \
       --no-build-isolation --no-index ./python >"$work/plain.log" 2>&1; then
    echo "venv_install: a venv without numpy built the package" >&2; exit 1
  fi
  grep -q "the build needs numpy's C headers, and .* has no numpy. On Debian, build with /usr/bin/python3" \
    "$work/plain.log" || { cat "$work/plain.log" >&2; echo "venv_install: no plain message" >&2; exit 1; }
  echo "venv_install: without numpy the build says which interpreter it needs"
fi
