#!/usr/bin/env bash
# One step of the benchmarks' ctest smoke run: tiny sizes, one repetition,
# outputs into OUT. It checks that each program runs, exits with status 0
# and writes what the report reads; speed is never checked.
# Usage: smoke.sh STEP SOURCE_DIR BUILD_DIR OUT RLIB
#   STEP: native | memory | r | batch | penalty | binseg | runner | scale | python | report; RLIB
#   holds the installed package
set -euo pipefail
step=$1 src=$2 build=$3 out=$4 rlib=$5
mkdir -p "$out/raw"
expect() {  # file pattern: the output must hold a line matching pattern
  if ! grep -Eq -- "$2" "$1"; then
    echo "smoke: $1 has no line matching: $2" >&2
    cat "$1" >&2
    exit 1
  fi
}
case $step in
  native)
    "$build/bench/seamloss_bench" --smoke --benchmark_min_time=0.001 \
      --benchmark_out="$out/raw/native.json" --benchmark_out_format=json >"$out/raw/native.txt"
    expect "$out/raw/native.json" '"name": "seamLoss/nb:100/ng:100/sorted:0/fn:1'
    expect "$out/raw/native.json" '"name": "errorDetails/nb:10/ng:10/sorted:1/fn:0'
    expect "$out/raw/native.json" '"ratio": [0-9]' ;;
  memory)
    "$build/bench/seamloss_memory_probe" --smoke >"$out/raw/memory_native.md"
    # seamLoss's own heap requests (all but qsort's) are its 40-byte scratch.
    expect "$out/raw/memory_native.md" '^\| 1000 \| 1000 \| seamLoss \| [0-9]+ \| [0-9]+ \| [0-9]+ \| 40000 \| 40000 \|'
    expect "$out/raw/memory_native.md" '^\| 10 \| [0-9]+ \(1 in 10 failing\) \|' ;;
  r)
    Rscript "$src/bench/r_bench.R" --smoke --out="$out/raw" --lib="$rlib" \
      --empty="$build/bench/bench_empty_call.so" --root="$src"
    expect "$out/raw/r_timings.csv" '^10,1,"seamLoss",'
    expect "$out/raw/r_memory.csv" '^100,"errorDetails",' ;;
  penalty)
    Rscript "$src/bench/penalty_bench.R" --smoke --out="$out/raw" --lib="$rlib" >/dev/null
    expect "$out/raw/penalty.csv" '^"penaltyError' ;;
  binseg)
    Rscript "$src/bench/binseg_bench.R" --smoke --out="$out/raw" --lib="$rlib" >/dev/null
    expect "$out/raw/binseg.md" '^\| binseg method, parameter 0\.5 \| 2e\+03 \| [0-9.]+ s \| [0-9.]+x \|'
    expect "$out/raw/binseg.csv" '^"target","measured","met"' ;;
  batch)
    Rscript "$src/bench/batch_bench.R" --smoke --out="$out/raw" --lib="$rlib"
    expect "$out/raw/batch.csv" '.' ;;
  runner)
    Rscript "$src/bench/runner_bench.R" --smoke --out="$out/raw" --lib="$rlib"
    expect "$out/raw/runner.csv" '^"benchmarkSegmenters\(\), 20 profiles .*wall time with 2 workers'
    expect "$out/raw/runner.md" 'Results identical under both plans \(but for the seconds\): yes' ;;
  scale)
    Rscript "$src/bench/scale_bench.R" --quick --out="$out/raw" --lib="$rlib"
    expect "$out/raw/scale.csv" '^"sequences","seamLossDataset",40,[0-9]+,[0-9]+,'
    expect "$out/raw/scale.csv" '^"per_sequence","data.table",20,'
    expect "$out/raw/scale.md" '^### cross_validation' ;;
  python)
    status=0
    site=$(bash "$src/tools/python-install.sh" "$out/python") || status=$?
    if [[ $status == 77 ]]; then echo "smoke: python skipped"; exit 77; fi
    [[ $status == 0 ]] || exit "$status"
    PYTHONPATH=$site "${SEAMLOSS_PYTHON:-/usr/bin/python3}" "$src/bench/python_bench.py" --smoke \
      --out="$out/raw" >/dev/null
    expect "$out/raw/python_targets.csv" '^"Python seam_loss\(\) >= 10x faster than vectorised numpy, n = 10",'
    expect "$out/raw/python.md" '^\| lists \| [0-9.]+ \|'
    PYTHONPATH=$site "${SEAMLOSS_PYTHON:-/usr/bin/python3}" "$src/bench/python_margin_bench.py" \
      --smoke --out="$out/raw" >/dev/null
    expect "$out/raw/python_margin.md" '^\| one sequence \| 1000 \| 50 \| 66 \| [0-9.]+ \| [0-9.]+ \| [0-9.]+x \| [0-9.]+ \|' ;;
  report)
    Rscript "$src/bench/report.R" --raw="$out/raw" --out="$out" --command="bench smoke"
    expect "$out/results.md" '^## 1\. Native'
    expect "$out/results.md" '^## 5\. Benchmark runner'
    expect "$out/results.md" '^## 7\. Scale'
    test -s "$out/native_scaling.png" ;;
  *) echo "smoke: unknown step $step" >&2; exit 2 ;;
esac
echo "smoke: $step ok"
