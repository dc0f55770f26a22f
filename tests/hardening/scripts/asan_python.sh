#!/usr/bin/env bash
# The Python package under AddressSanitizer + UBSan: the extension built by
# tools/python-install.sh with both sanitizers into WORK, loaded into the
# stock interpreter with the runtimes preloaded, and the pytest suite of
# python/tests run against it (all but the cross-language check, whose R
# would inherit the preload; the normal python entry runs that).
# Usage: asan_python.sh <source dir> <work folder>
# Exits 77 (skipped) where the interpreter lacks numpy, pytest or pip.
set -euo pipefail
src=$(cd "$1" && pwd) work=$2
py=${SEAMLOSS_PYTHON:-/usr/bin/python3}
[[ -x $py ]] || py=$(command -v python3 || true)
if [[ -z $py ]] || ! "$py" -c 'import pytest' 2>/dev/null; then
  echo "asan_python: no python3 with pytest; skipped"; exit 77
fi
flags="-fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
status=0
site=$(CFLAGS="$flags" LDFLAGS="$flags" bash "$src/tools/python-install.sh" "$work" "$py") || status=$?
[[ $status == 77 ]] && { echo "asan_python: skipped"; exit 77; }
[[ $status == 0 ]] || exit "$status"
so=$(ls "$site"/seamloss/_core*.so)
if ! nm -D "$so" | grep -q __asan_report; then
  echo "asan_python: $so came out without ASan's symbols" >&2; exit 1
fi
cd "$work"
# Leaks are the interpreter's business here (it frees little at exit);
# the suite's own check counts references and traced memory.
export LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1
extra=()
for f in "$src"/tests/python/test_*.py; do [[ -e $f ]] && extra+=("$f"); done
exec "$py" -m pytest -p no:cacheprovider -q -k "not cross_language" "$src/python/tests" "${extra[@]}"
