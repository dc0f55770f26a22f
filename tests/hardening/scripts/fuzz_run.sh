#!/usr/bin/env bash
# A time-bounded fuzzing run that starts from the committed corpus. New
# inputs go to a scratch corpus in the build tree; a crash is written there
# too and named in the output, to be added to tests/hardening/fuzz/corpus.
# Usage: fuzz_run.sh <fuzzer> <committed corpus> <work dir> [seconds]
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 seconds=${4:-${SEAMLOSS_FUZZ_SECONDS:-45}}
rm -rf "$work" && mkdir -p "$work/corpus" "$work/crashes"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$work/crashes/" \
  "$work/corpus" "$corpus"
