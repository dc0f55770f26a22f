#!/usr/bin/env bash
# Copies the files that belong in the repository into DEST/seamLoss, links
# kept as links, for R CMD build to work on. R CMD build copies the whole
# folder it is given before it applies .Rbuildignore, build trees and other
# output included, and fails on a file that vanishes under it; an in-place
# install would leave objects behind. A staged copy avoids both.
# Usage: stage-package.sh SRC DEST
set -euo pipefail
src=$1 dest=$2
mkdir -p "$dest/seamLoss"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     tar --null --no-recursion -cf - -T - 2>/dev/null) | tar -C "$dest/seamLoss" -xf -
else
  tar -C "$src" --exclude='./build*' --exclude='./.git' --exclude='*.Rcheck' \
      --exclude='./.rlib' --exclude='./demo-output' --exclude='*.o' --exclude='*.so' -cf - . |
    tar -C "$dest/seamLoss" -xf -
fi
