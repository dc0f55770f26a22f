#!/usr/bin/env bash
# The benchmark runner through SLURM: starts the one-node cluster of the
# cluster check (tests/cluster/slurm_cluster.sh), runs bench/cluster_bench.R
# on it and stops it. Not part of the test run: the cluster check runs the
# same road once, without timing it. Needs root and Debian's slurmctld,
# slurmd, slurm-client and munge; elsewhere it says why and exits with 77.
# Usage: bash bench/cluster_bench.sh --lib=RLIB --out=DIR [--reps=R]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/cluster/slurm_cluster.sh"
why=$(slurm_cluster_missing)
if [ -n "$why" ]; then
  echo "cluster bench skipped: $why"
  exit 77
fi
cluster=$(mktemp -d)
trap 'slurm_cluster_stop "$cluster"; rm -rf "$cluster"' EXIT
slurm_cluster_start "$cluster" 4
unset R_LIBS R_LIBS_USER R_LIBS_SITE
Rscript "$root/bench/cluster_bench.R" --log="$cluster/log/slurmctld.log" "$@"
