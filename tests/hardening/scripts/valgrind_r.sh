#!/usr/bin/env bash
# An R script under valgrind through R -d: any memory error, or any leak that
# valgrind calls definite, fails the run.
# Usage: valgrind_r.sh <library holding seamLoss> <script.R> [script arguments]
set -euo pipefail
export SEAMLOSS_RLIB=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
R -d "valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite --track-origins=yes --log-file=$log" \
  --vanilla --slave -f "$2" --args "${@:3}" || status=$?
# The log has the error summary and the leak summary; show them either way.
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|Invalid|uninitialised" "$log" || true
if [ "$status" -ne 0 ]; then cat "$log"; fi
exit "$status"
