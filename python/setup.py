"""Builds seamloss._core from the scoring library's own sources.

The sources are the checkout's ``scoring/`` folder, one level up, which pip
reads in place: pip builds a local folder where it lies (since pip 21.3), so
``pip install --no-build-isolation ./python`` from a checkout finds them. A
source distribution made by ``python setup.py sdist`` carries a copy under
``scoring/`` beside this file, which is used when the folder above is
missing. The sources are copied into the build folder and compiled there,
so nothing is written next to them.
"""
import os
import shutil
import sys

try:
    import numpy
except ImportError:
    raise SystemExit(
        "seamloss: the build needs numpy's C headers, and %s has no numpy. On Debian, "
        "build with /usr/bin/python3, which sees Debian's python3-numpy (apt-get install "
        "python3-numpy), in a venv made with --system-site-packages; an interpreter of its "
        "own (pyenv, a plain venv) needs numpy installed into it first. pip's build "
        "isolation would fetch numpy from an index: build with --no-build-isolation."
        % sys.executable) from None
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = os.path.dirname(os.path.abspath(__file__))
CORE_FILES = ("seamloss.h", "exact_arithmetic.h", "error_details.cpp", "total_error.cpp")


def scoring_dir():
    for candidate in (os.path.join(HERE, "..", "scoring"), os.path.join(HERE, "scoring")):
        if all(os.path.isfile(os.path.join(candidate, f)) for f in CORE_FILES):
            return os.path.normpath(candidate)
    raise SystemExit(
        "seamloss: the scoring sources (scoring/seamloss.h and the rest) are neither in the "
        "folder above this one nor beside it; build from a checkout of seamLoss, or from a "
        "source distribution made by `python setup.py sdist`")


class BuildCore(build_ext):
    """Compiles copies of the core's sources made in the build folder."""

    def build_extension(self, ext):
        src = scoring_dir()
        into = os.path.join(os.path.abspath(self.build_temp), "scoring")
        os.makedirs(into, exist_ok=True)
        for f in CORE_FILES:
            shutil.copy2(os.path.join(src, f), into)
        ext.sources = list(ext.sources) + [
            os.path.join(into, "error_details.cpp"), os.path.join(into, "total_error.cpp")]
        ext.include_dirs = [into] + list(ext.include_dirs)
        super().build_extension(ext)


class SdistWithCore(sdist):
    """A source distribution that carries the core's sources."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        into = os.path.join(base_dir, "scoring")
        os.makedirs(into, exist_ok=True)
        for f in CORE_FILES:
            shutil.copy2(os.path.join(scoring_dir(), f), into)


core = Extension(
    "seamloss._core",
    # Argument conversion, the radix sort, and the module's entries.
    sources=["ext/convert.cpp", "ext/sort.cpp", "ext/entries.cpp"],
    include_dirs=["ext", numpy.get_include()],
    language="c++",
    # The totals must be exact to the last bit: no contraction of the
    # arithmetic, no fast math; only the five functions of the core and the
    # module's init are visible.
    extra_compile_args=["-std=c++17", "-Wall", "-Wextra", "-ffp-contract=off",
                        "-fno-fast-math", "-fvisibility=hidden"],
)

setup(packages=["seamloss"], package_dir={"": "src"},
      package_data={"seamloss": ["py.typed", "*.pyi"]},
      ext_modules=[core], cmdclass={"build_ext": BuildCore, "sdist": SdistWithCore})
