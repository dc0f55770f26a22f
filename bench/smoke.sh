#!/usr/bin/env bash
# ctest smoke check of one benchmark program: it must exit with status 0 and
# print a line matching PATTERN. Speed is never checked.
# Usage: smoke.sh PATTERN COMMAND [ARGS...]
set -uo pipefail
pattern=$1; shift
out=$("$@" 2>&1); status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then echo "smoke: exit status $status" >&2; exit 1; fi
if ! grep -Eq -- "$pattern" <<<"$out"; then echo "smoke: no line matches: $pattern" >&2; exit 1; fi
