#!/usr/bin/env bash
# The cluster check: starts a one-node SLURM cluster of its own
# (slurm_cluster.sh), runs check.R against it, and checks in slurmctld's log
# that the benchmark's jobs ran under SLURM. The daemons are stopped by their
# pids whatever happens; the logs are kept in WORK, and printed on failure.
# Where the cluster cannot start here (not root, packages missing), the check
# says why and exits with 77, which ctest reports as skipped.
# Usage: check.sh SOURCE_DIR RLIB WORK
set -euo pipefail
src=$1 rlib=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=slurm_cluster.sh
source "$here/slurm_cluster.sh"

why=$(slurm_cluster_missing)
if [ -n "$why" ]; then
  echo "cluster check skipped: $why"
  exit 77
fi
if ! Rscript -e 'quit(status = !requireNamespace("future.batchtools", quietly = TRUE))' >/dev/null 2>&1; then
  echo "cluster check skipped: the R package future.batchtools is not installed (Debian: r-cran-future.batchtools)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
cluster=$work/cluster
status=1
finish() {
  slurm_cluster_stop "$cluster"
  if [ "$status" != 0 ]; then
    for f in "$cluster"/log/*.log; do
      [ -f "$f" ] || continue
      echo "---- $f (last 40 lines)"
      tail -n 40 "$f"
    done
    echo "cluster check: logs kept in $cluster/log and the jobs' in $work/registry"
  fi
}
trap finish EXIT

started=$(date +%s%N)
since() { awk -v ns=$(( $(date +%s%N) - started )) 'BEGIN { printf "%.1f", ns / 1e9 }'; }
slurm_cluster_start "$cluster" 4
echo "cluster check: node idle after $(since) s (SLURM_CONF=$SLURM_CONF)"

# Nothing but the job template may tell the jobs where the package is.
unset R_LIBS R_LIBS_USER R_LIBS_SITE
rc=0
Rscript "$here/check.R" "$rlib" "$work/registry" || rc=$?
if [ "$rc" = 77 ]; then status=0; exit 77; fi
[ "$rc" = 0 ] || exit "$rc"

# Every job that check.R submitted was allocated a CPU of the node and
# completed with exit code 0 (the control's too: batchtools records its
# failure and ends the job normally).
expected=$(cat "$work/registry/jobs-expected")
log=$cluster/log/slurmctld.log
# (started by the main scheduler, or by the backfill scheduler)
allocated=$(grep -cE 'sched: Allocate JobId=[0-9]+ NodeList=localhost|_start_job: Started JobId=[0-9]+ ' "$log" || true)
done_ok=$(grep -cE '_job_complete: JobId=[0-9]+ WEXITSTATUS 0' "$log" || true)
echo "cluster check: slurmctld allocated $allocated jobs, $done_ok completed with status 0"
if [ "$allocated" -ne "$expected" ] || [ "$done_ok" -ne "$expected" ]; then
  echo "cluster check FAILED: expected $expected jobs, all completed with status 0"
  exit 1
fi
status=0
echo "cluster check: passed in $(since) s"
