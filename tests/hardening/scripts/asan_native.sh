#!/usr/bin/env bash
# The native tests, reference-model comparison included, in a sub-build of the
# whole project with AddressSanitizer and UndefinedBehaviorSanitizer, where
# any report ends the program (no recover).
# Usage: asan_native.sh <source dir> <sub-build dir> <C compiler> <C++ compiler>
set -euo pipefail
src=$1 build=$2 cc=$3 cxx=$4
# float-divide-by-zero and float-cast-overflow are not part of "undefined" in
# gcc or clang; the scores divide and must never divide by zero.
san="-fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow -fno-sanitize-recover=all"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() { "$@" >"$log" 2>&1 || { cat "$log"; echo "failed: $*" >&2; exit 1; }; }
quietly cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="-O1 -g -fno-omit-frame-pointer $san" \
  -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san" \
  -DSEAMLOSS_WERROR=ON -DSEAMLOSS_HARDENING_SUBBUILD=ON
# Only what the tests below run: the native test programs and the library
# that the .C test loads into R (tests/native/CMakeLists.txt).
quietly cmake --build "$build" -j 2 \
  --target native_cases native_random native_out_of_memory seamLoss
# The library really is instrumented (a silently plain build would pass).
nm -D "$build/seamLoss.so" | grep -q __asan_report || { echo "seamLoss.so not instrumented" >&2; exit 1; }

cd "$build"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks count here: these programs are ours from start to end.
# Left out: native_r_dot_c runs in R (the ASan runtime must be preloaded into
# R, done in the second run below); native_install links a plain C program
# against the installed library, which an instrumented library cannot serve;
# native_exports judges the symbol table, which the sanitizers change (it is
# checked on the normal build).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest -L native -E '^(native_r_dot_c|native_install|native_exports)$' \
  --output-on-failure --no-tests=error
# The .C test through R, with the runtime preloaded. Leaks are judged by
# valgrind: ASan's leak check reports one in a helper that R's shell wrapper
# starts, not in this library.
LD_PRELOAD=$(${cxx} -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
  ctest -R '^native_r_dot_c$' --output-on-failure --no-tests=error
