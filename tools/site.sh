#!/usr/bin/env bash
# Builds the package's documentation site (pkgdown) into ./site, offline.
# Usage: bash tools/site.sh [--check] [DEST]
#   DEST     folder for the site (default: ./site, which git and R CMD build
#            leave out); an existing DEST must hold an earlier site
#   --check  then open the home page, the reference index and the article in
#            headless Chromium (tests/site/check_site.py); screenshots go to
#            DEST-screenshots
# The checkout is staged by tools/package.sh, and the package installed from
# that stage into a temporary library first, so that the examples and the
# vignette run against the built package; pkgdown reads the same stage, so
# nothing is written into the checkout but DEST. Open DEST/index.html in a
# browser, or serve it: python3 -m http.server -d site 8000 (then
# http://127.0.0.1:8000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
die() { echo "site: $*" >&2; exit 1; }

check=0
dest=
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    *) [[ -z $dest ]] || die "one DEST only"; dest=$arg ;;
  esac
done
dest=${dest:-$root/site}

command -v Rscript >/dev/null || die "R is not installed (Debian: apt-get install r-base-dev)"
Rscript -e 'quit(status = !requireNamespace("pkgdown", quietly = TRUE))' >/dev/null 2>&1 ||
  die "pkgdown is not installed (Debian: apt-get install r-cran-pkgdown; or bash tools/install-deps.sh)"

# Whatever is in DEST goes, so it must be an earlier site (pkgdown writes
# pkgdown.yml into every site it builds), or empty.
if [[ -e $dest ]]; then
  [[ -d $dest ]] || die "$dest is not a folder"
  if [[ -n $(ls -A "$dest") && ! -f $dest/pkgdown.yml ]]; then
    die "$dest holds files but no pkgdown site; not deleting it (name another DEST)"
  fi
  rm -rf "$dest"
fi
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$(bash "$root/tools/package.sh" stage "$work/stage" | tail -n 1)
bash "$root/tools/package.sh" install "$work/lib" --from "$stage"
# The vignette is rendered in a child R process, which must find the same
# library.
R_LIBS="$work/lib${R_LIBS:+:$R_LIBS}" Rscript --vanilla "$root/tools/site-build.R" \
  "$stage" "$work/lib" "$dest"

if [[ $check == 1 ]]; then
  rm -rf "$dest-screenshots"
  python3 "$root/tests/site/check_site.py" "$dest" "$root/NAMESPACE" "$dest-screenshots" \
    index.html reference/index.html articles/seamLoss.html
fi
echo "site: open $dest/index.html"
