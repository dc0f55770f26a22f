#!/usr/bin/env bash
# Installs the R package seamLoss from a private copy of its sources into
# LIB, so that the install's objects land in DEST's copy, never in the
# shared source tree (src/scoring and src/r_interface are links into it).
# Usage: install_package.sh ROOT DEST   (installs into DEST/rlib)
set -euo pipefail
root=$1 dest=$2
rm -rf "$dest/pkgsrc" "$dest/rlib"
mkdir -p "$dest/pkgsrc" "$dest/rlib"
for part in DESCRIPTION NAMESPACE R src man data inst; do
  if [ -e "$root/$part" ]; then cp -rL "$root/$part" "$dest/pkgsrc/"; fi
done
R CMD INSTALL --no-docs --no-multiarch -l "$dest/rlib" "$dest/pkgsrc" >"$dest/install.log" 2>&1 || {
  cat "$dest/install.log" >&2
  exit 1
}
