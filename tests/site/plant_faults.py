#!/usr/bin/env python3
"""Proves that check_site.py catches what it is meant to catch.

    plant_faults.py SITE NAMESPACE WORK

Copies the built SITE into WORK, plants one fault of each kind in the copy
(never in SITE) and runs check_site.py on it, which must fail and name every
one: a missing page, a broken image, a JavaScript error, a resource from
outside the site, a code box that cuts its text, an exported function that the reference index lacks, and
an index link to a help page that is missing. Each is named by something
that only the plant holds, so nothing else on the pages can stand in for
it; that the unplanted pages pass is the site_browser check's business.
Exits 77, as check_site.py does, when Chromium is not installed.
"""

import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_site.py")


def plant(path, pattern, replacement):
    text = open(path, encoding="utf-8").read()
    planted, n = re.subn(pattern, replacement, text, count=1)
    if n != 1:
        sys.exit("plant_faults: found no %r in %s to plant a fault at" % (pattern, path))
    open(path, "w", encoding="utf-8").write(planted)


def run_check(site, namespace, shots, pages):
    result = subprocess.run([sys.executable, CHECK, site, namespace, shots] + pages,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(result.stdout, end="")
    return result


def main(argv):
    if len(argv) != 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    site, namespace, work = argv[1:]
    copy = os.path.join(work, "site")
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(site, copy)
    shots = os.path.join(work, "screenshots")

    home = os.path.join(copy, "index.html")
    article = os.path.join(copy, "articles", "seamLoss.html")
    # A broken image link on the home page.
    plant(home, r'src="reference/figures/README-sequence\.png"',
          'src="reference/figures/no-such-figure.png"')
    # A script that throws, and one fetched from outside the site, in the
    # article.
    plant(article, r"</head>",
          "<script>window.addEventListener('load', function () { "
          "undefinedFunctionOfThePlant(); });</script>"
          '<script src="https://cdn.invalid/plant.js"></script></head>')
    # A code box that keeps a line too long for it on one line, in the
    # article.
    plant(article, r"</main>",
          '<pre style="white-space: pre; overflow: auto">plantedClippedLine'
          + "x" * 400 + "</pre></main>")
    # A help page that the index links, gone.
    os.remove(os.path.join(copy, "reference", "plotSequence.html"))
    # An export that the index does not list.
    planted_ns = os.path.join(work, "NAMESPACE")
    with open(namespace, encoding="utf-8") as src, open(planted_ns, "w", encoding="utf-8") as out:
        out.write(src.read() + "export(plantedExportWithoutAPage)\n")

    planted = run_check(copy, planted_ns, shots,
                        ["index.html", "reference/index.html", "articles/seamLoss.html",
                         "articles/no-such-article.html"])
    if planted.returncode == 77:
        return 77
    expected = {
        "a missing page": r"FAIL articles/no-such-article\.html.*\n\s+- is missing: HTTP 404",
        "a broken image": r"image does not load: \S*no-such-figure\.png",
        "a JavaScript error": r"JavaScript error: .*undefinedFunctionOfThePlant",
        "a resource from outside the site": r"asks for something outside the site: "
                                            r"https://cdn\.invalid/plant\.js",
        "an exported function missing from the index": r"lacks the exported function "
                                                       r"plantedExportWithoutAPage\(\)",
        "an index link to a missing page": r"links a page that is missing: \S*plotSequence\.html",
        "a code box that cuts its text": r"a code box cuts its widest line: plantedClippedLinex",
    }
    missed = [what for what, pattern in expected.items()
              if not re.search(pattern, planted.stdout)]
    if planted.returncode != 1:
        print("plant_faults: the check exited %d on the planted copy, not 1" % planted.returncode)
        missed.append("a failing exit status")
    for what in missed:
        print("plant_faults: NOT CAUGHT: %s" % what)
    if missed:
        return 1
    print("plant_faults: all %d planted faults caught" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
