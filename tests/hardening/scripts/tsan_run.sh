#!/usr/bin/env bash
# Runs a ThreadSanitizer program. TSan from gcc 12 cannot start on kernels
# that randomise mmap with more bits than it expects (vm.mmap_rnd_bits > 28):
# it stops with "unexpected memory mapping" before the program runs. Then
# the program is run once more with address randomisation off.
# Usage: tsan_run.sh <program>
set -uo pipefail
export TSAN_OPTIONS=halt_on_error=1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$1" >"$out" 2>&1
status=$?
if grep -q "unexpected memory mapping" "$out" && command -v setarch >/dev/null; then
  echo "ThreadSanitizer could not map its memory; again with address randomisation off"
  setarch "$(uname -m)" -R "$1" >"$out" 2>&1
  status=$?
fi
cat "$out"
exit "$status"
