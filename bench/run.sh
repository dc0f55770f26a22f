#!/usr/bin/env bash
# Runs every benchmark and writes bench/results/results.md and the plots
# bench/results/*.png (raw outputs go to bench/results/raw/, not committed).
# Takes about 21 minutes (the scale benchmark about 10 of them, one the runner
# through a one-node SLURM cluster, where root can start one). Machines are shared: every figure in the table is
# a median over repetitions, and every target is a ratio of two benchmarks of
# the same run.
# Usage: bash bench/run.sh [--smoke]   (--smoke: tiny sizes, into a temp dir)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SEAMLOSS_BENCH_BUILD:-$root/build-bench}
smoke=
results=$root/bench/results
if [ "${1:-}" = --smoke ]; then
  smoke=--smoke
  results=$(mktemp -d)
fi
raw=$results/raw
mkdir -p "$raw"
jobs=$(( $(nproc 2>/dev/null || echo 2) < 4 ? $(nproc 2>/dev/null || echo 2) : 4 ))

echo "bench: building in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target seamloss_bench seamloss_memory_probe bench_empty_call >/dev/null
echo "bench: installing the R package into $build/rlib"
bash "$root/tools/package.sh" install "$build/rlib" >/dev/null

start=$(date +%s)
echo "bench: native (Google Benchmark)"
if [ -n "$smoke" ]; then native_flags=(--smoke --benchmark_min_time=0.001)
else native_flags=(--big-reps=3 --benchmark_repetitions=7 --benchmark_min_time=0.2
                   --benchmark_enable_random_interleaving=true); fi
"$build/bench/seamloss_bench" "${native_flags[@]}" \
  --benchmark_out="$raw/native.json" --benchmark_out_format=json >"$raw/native.txt"

if [ -z "$smoke" ]; then
  echo "bench: native, with glibc keeping freed memory (the cost of fresh pages)"
  GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432 \
  "$build/bench/seamloss_bench" --max-n=1000000 --benchmark_repetitions=5 --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_filter='^(seamLoss|errorDetails)/nb:(10000|100000|1000000)/ng:(10000|100000|1000000)/sorted:0' \
    --benchmark_out="$raw/native_tunables.json" --benchmark_out_format=json >/dev/null

  # Each size alone in a process of its own, as a program that makes one
  # kind of call sees it: glibc's mmap threshold then has no history of
  # larger blocks, and gives each call's scratch back to the kernel.
  echo "bench: native, each size in a fresh process"
  for n in 10000 100000 1000000; do
    "$build/bench/seamloss_bench" --max-n=$n --benchmark_repetitions=5 --benchmark_min_time=0.2 \
      --benchmark_filter="^(seamLoss|errorDetails)/nb:$n/ng:$n/sorted:0" \
      --benchmark_out="$raw/native_fresh_$n.json" --benchmark_out_format=json >/dev/null
  done
fi

echo "bench: memory (malloc interposer, peak RSS)"
"$build/bench/seamloss_memory_probe" $smoke >"$raw/memory_native.md"

echo "bench: R"
Rscript "$root/bench/r_bench.R" $smoke --out="$raw" --lib="$build/rlib" \
  --empty="$build/bench/bench_empty_call.so" --root="$root"

echo "bench: batch"
Rscript "$root/bench/batch_bench.R" $smoke --out="$raw" --lib="$build/rlib"

echo "bench: penalties"
Rscript "$root/bench/penalty_bench.R" $smoke --out="$raw" --lib="$build/rlib" >/dev/null

echo "bench: the field's scores (marginScores())"
Rscript "$root/bench/margin_bench.R" $smoke --out="$raw" --lib="$build/rlib" >/dev/null

echo "bench: binary segmentation at scale"
Rscript "$root/bench/binseg_bench.R" $smoke --out="$raw" --lib="$build/rlib" >/dev/null

echo "bench: scale (each measurement in a child process)"
Rscript "$root/bench/scale_bench.R" ${smoke:+--quick} --out="$raw" --lib="$build/rlib"

echo "bench: collapse as a fast path (the steps it would replace)"
Rscript "$root/bench/collapse_bench.R" ${smoke:+--quick} --out="$raw" --lib="$build/rlib" >/dev/null

echo "bench: benchmark runner (sequential and two workers)"
Rscript "$root/bench/runner_bench.R" $smoke --out="$raw" --lib="$build/rlib"

echo "bench: benchmark runner through SLURM (a one-node cluster of its own)"
rc=0
bash "$root/bench/cluster_bench.sh" --out="$raw" --lib="$build/rlib" ${smoke:+--reps=1} || rc=$?
[ "$rc" = 0 ] || [ "$rc" = 77 ] || exit "$rc"

echo "bench: Python (the package against vectorised numpy)"
if site=$(bash "$root/tools/python-install.sh" "$build/python"); then
  PYTHONPATH=$site "${SEAMLOSS_PYTHON:-/usr/bin/python3}" "$root/bench/python_bench.py" $smoke \
    --out="$raw" >/dev/null
  PYTHONPATH=$site "${SEAMLOSS_PYTHON:-/usr/bin/python3}" "$root/bench/python_margin_bench.py" \
    $smoke --out="$results" >/dev/null
else
  echo "bench: the Python package could not be installed; its benchmark is left out" >&2
fi

echo "bench: report"
Rscript "$root/bench/report.R" --raw="$raw" --out="$results" \
  --seconds=$(( $(date +%s) - start )) --command="bash bench/run.sh${smoke:+ $smoke}"
echo "bench: wrote $results/results.md"
