#!/usr/bin/env bash
# Refreshes pkgdown/assets/vendor/: the scripts, style sheets and fonts that
# pkgdown 2.0.7's pages load from public CDNs, as local copies, so that the
# site works offline and the browser check can run without a network. The
# copies are committed; this script is needed only to change a version.
#
# The versions are the ones pkgdown 2.0.7's head.html names, and the files
# are the npm packages' own; each is checked against the integrity hash
# that head.html gives for the CDN copy, so a copy is byte for byte what
# the stock site would load. (bootstrap-toc is not on npm: the site uses a
# small table-of-contents script of its own, pkgdown/assets/toc.js.)
# Usage: bash tools/site-vendor.sh   (needs npm and the npm registry)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=$root/pkgdown/assets/vendor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# package@version, then: file in the package -> file under vendor/, hash.
fetch() {
  local pkg=$1 name
  name=$(cd "$work" && npm pack --silent "$pkg")
  mkdir -p "$work/${name%.tgz}"
  tar -xzf "$work/$name" -C "$work/${name%.tgz}"
  echo "$work/${name%.tgz}/package"
}
put() {
  local from=$1 to=$2 hash=${3:-}
  mkdir -p "$(dirname "$dest/$to")"
  cp "$from" "$dest/$to"
  if [[ -n $hash ]]; then
    local algo=${hash%%-*} got
    got=$algo-$(openssl dgst "-$algo" -binary "$from" | base64 -w0)
    [[ $got == "$hash" ]] || { echo "site-vendor: $to does not match pkgdown's hash $hash" >&2; exit 1; }
  fi
}

rm -rf "$dest"
p=$(fetch clipboard@2.0.6)
put "$p/dist/clipboard.min.js" clipboard/clipboard.min.js sha256-inc5kl9MA1hkeYUt+EC3BhlIgyp/2jDIyBLS6k3UxPI=
put "$p/LICENSE" clipboard/LICENSE
p=$(fetch headroom.js@0.11.0)
put "$p/dist/headroom.min.js" headroom/headroom.min.js sha256-AsUX4SJE1+yuDu5+mAVzJbuYNPHj/WroHuZ8Ir/CkE0=
put "$p/dist/jQuery.headroom.min.js" headroom/jQuery.headroom.min.js sha256-ZX/yNShbjqsohH1k95liqY9Gd8uOiE1S4vZc+9KQ1K4=
put "$p/LICENSE" headroom/LICENSE
p=$(fetch fuse.js@6.4.6)
put "$p/dist/fuse.js" fuse/fuse.js sha512-zv6Ywkjyktsohkbp9bb45V6tEMoWhzFzXis+LrMehmJZZSys19Yxf1dopHx7WzIKxr5tK2dVcYmaCk2uqdjF4A==
put "$p/LICENSE" fuse/LICENSE
p=$(fetch autocomplete.js@0.38.0)
put "$p/dist/autocomplete.jquery.min.js" autocomplete/autocomplete.jquery.min.js sha512-GU9ayf+66Xx2TmpxqJpliWbT5PiGYxpaG8rfnBEk1LL8l1KGkRShhngwdXK1UgqhAzWpZHSiYPc09/NwDQIGyg==
put "$p/LICENSE" autocomplete/LICENSE
p=$(fetch mark.js@8.11.1)
put "$p/dist/mark.min.js" mark/mark.min.js sha512-5CYOlHXGh6QpOFA/TeTylKLWfB3ftPsde7AnmhuitiTX4K5SqCLBeKro6sPS8ilsz1Q4NRx3v8Ko2IBiszzdww==
put "$p/LICENSE" mark/LICENSE
p=$(fetch @fortawesome/fontawesome-free@5.12.1)
put "$p/css/all.min.css" fontawesome/css/all.min.css sha256-mmgLkCYLUQbXn0B1SRqzHar6dCnv9oZFPEC1g1cwlkk=
put "$p/css/v4-shims.min.css" fontawesome/css/v4-shims.min.css sha256-wZjR52fzng1pJHwx4aV2AO3yyTOXrcDW7jBpJtTwVxw=
# Only the WOFF2 fonts: every browser that runs Bootstrap 5 reads them, and
# picks them before the older formats that the style sheet also lists.
for f in fa-brands-400 fa-regular-400 fa-solid-900; do
  put "$p/webfonts/$f.woff2" "fontawesome/webfonts/$f.woff2"
done
put "$p/LICENSE.txt" fontawesome/LICENSE.txt
echo "site-vendor: refreshed $dest"
