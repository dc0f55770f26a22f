#!/usr/bin/env bash
# The one road from a checkout to the R package, used by the demo, the
# package checks, the hardening checks and the benchmarks alike.
#
#   tools/package.sh stage DEST
#       Copies the checkout's files (what git tracks, plus new files that it
#       does not ignore) into DEST/seamLoss, with src/scoring and
#       src/r_interface as real copies of the top-level folders.
#   tools/package.sh build OUTDIR [--no-vignettes]
#       Stages into OUTDIR/stage and runs R CMD build there; the tarball goes
#       to OUTDIR and its path is the last line printed.
#   tools/package.sh install LIB [--from PATH] [--makevars FILE]
#       Installs into the library LIB: from PATH, a tarball or a folder that
#       stage made (R builds in that folder, so install from it once), or
#       else from a fresh staged copy in a temporary folder. --makevars
#       compiles with that user Makevars file (R_MAKEVARS_USER), e.g. a
#       sanitizer build; the caller sets whatever else that build needs,
#       such as LD_PRELOAD.
#
# Nothing is ever built from the checkout itself, and nothing of an earlier
# build reaches a stage: an in-place `R CMD INSTALL .` leaves src/*.o and
# src/seamLoss.so behind, which make would otherwise take as up to date and
# link into the next library, sanitized or not.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
die() { echo "package.sh: $*" >&2; exit 1; }
usage() { sed -n '4,19p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

stage() {
  local dest=$1/seamLoss
  rm -rf "$dest"
  mkdir -p "$dest"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    local missing
    missing=$(git -C "$root" ls-files --deleted)
    [[ -z $missing ]] || die "tracked files are missing from the checkout (restore them with git checkout, or commit their removal):
$missing"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
       tar --null --no-recursion -cf - -T -) | tar -C "$dest" -xf - ||
      die "could not copy the checkout's files into $dest"
  else
    # A copy of the sources without git (an export, say): everything but
    # build trees and what builds leave behind.
    tar -C "$root" --exclude='./build*' --exclude='./.git' --exclude='*.Rcheck' \
        --exclude='./.rlib' --exclude='./demo-output' --exclude='*.o' --exclude='*.so' \
        --exclude='*.d' -cf - . | tar -C "$dest" -xf - ||
      die "could not copy $root into $dest"
  fi
  # R CMD build carries only the package folder, so the shared sources must
  # be inside src/. The checkout has links there (so that R CMD build works
  # on it directly); a stage holds real copies, which also serves checkouts
  # on filesystems without links, where git writes the links as plain files.
  local dir
  for dir in scoring r_interface; do
    [[ -d $dest/$dir ]] || die "$root/$dir is missing"
    rm -rf "${dest:?}/src/$dir"
    cp -R "$dest/$dir" "$dest/src/$dir"
  done
}

build() {
  local out=$1 flags=(--no-manual)
  shift
  [[ ${1:-} == --no-vignettes ]] && flags+=(--no-build-vignettes)
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  rm -f "$out"/seamLoss_*.tar.gz
  stage "$out/stage"
  (cd "$out" && R CMD build "${flags[@]}" stage/seamLoss >build.log 2>&1) ||
    { cat "$out/build.log" >&2; die "R CMD build failed (log: $out/build.log)"; }
  local tarball=("$out"/seamLoss_*.tar.gz)
  [[ -f ${tarball[0]} ]] || die "R CMD build made no tarball (log: $out/build.log)"
  echo "${tarball[0]}"
}

install() {
  local lib=$1 from= makevars=
  shift
  while [[ $# -gt 0 ]]; do
    case $1 in
      --from) from=$2; shift 2 ;;
      --makevars) makevars=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
      *) usage ;;
    esac
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [[ -z $from ]]; then
    stage "$work"
    from=$work/seamLoss
  fi
  rm -rf "$lib"
  mkdir -p "$lib"
  if [[ -n $makevars ]]; then
    [[ -f $makevars ]] || die "no Makevars file $makevars"
    export R_MAKEVARS_USER=$makevars
  fi
  R CMD INSTALL --no-multiarch -l "$lib" "$from" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; die "R CMD INSTALL failed"; }
  echo "package.sh: installed seamLoss into $lib"
}

[[ $# -ge 2 ]] || usage
command=$1
shift
case $command in
  stage) [[ $# -eq 1 ]] || usage; stage "$1"; echo "$1/seamLoss" ;;
  build) build "$@" ;;
  install) install "$@" ;;
  *) usage ;;
esac
