"""The documentation holds: every Python snippet of README.md and
python/README.md runs as written (and a doctest gives what it shows), every
docstring's examples run, and every public function is typed and has the
sections of a numpydoc docstring."""
import doctest
import inspect
import os
import re

import pytest

import seamloss
from seamloss import _convert, _dataset, _scoring, plot, ruptures

HERE = os.path.dirname(os.path.abspath(__file__))
READMES = {"python/README.md": os.path.join(HERE, "..", "README.md"),
           "README.md": os.path.join(HERE, "..", "..", "README.md")}
FLAGS = doctest.NORMALIZE_WHITESPACE


def python_blocks(path):
    with open(path) as f:
        text = f.read()
    return re.findall(r"```python\n(.*?)```", text, re.S)


@pytest.mark.parametrize("readme", sorted(READMES))
def test_every_python_snippet_of_the_readmes_runs(readme, tmp_path, monkeypatch):
    pytest.importorskip("pandas")
    blocks = python_blocks(READMES[readme])
    assert blocks, "%s has no Python snippet" % readme
    monkeypatch.chdir(tmp_path)
    parser, runner = doctest.DocTestParser(), doctest.DocTestRunner(optionflags=FLAGS)
    # The blocks of one file run one after another, as a reader pastes them.
    globs = {"__name__": "__readme__"}
    for k, block in enumerate(blocks):
        name = "%s, Python block %d" % (readme, k + 1)
        if block.lstrip().startswith(">>>"):
            test = parser.get_doctest(block, globs, name, READMES[readme], 0)
            result = runner.run(test, clear_globs=False)
            globs.update(test.globs)   # a DocTest runs in a copy of them
            assert result.failed == 0, name
        else:
            # A script, pasted as it stands.
            exec(compile(block, name, "exec"), globs)


MODULES = [seamloss, _scoring, _convert, _dataset, ruptures, plot]


@pytest.mark.parametrize("module", MODULES, ids=lambda m: m.__name__)
def test_docstring_examples(module):
    if module in (_dataset, plot):
        pytest.importorskip("pandas")
    if module is plot:
        pytest.importorskip("matplotlib")
    result = doctest.testmod(module, optionflags=FLAGS,
                             extraglobs={"score_many": seamloss.score_many,
                                         "guesses_table": seamloss.guesses_table})
    assert result.failed == 0


def public_functions():
    out = []
    for module, names in ((seamloss, seamloss.__all__), (ruptures, ruptures.__all__),
                          (plot, plot.__all__)):
        for name in names:
            f = getattr(module, name)
            if inspect.isfunction(f):
                out.append(("%s.%s" % (module.__name__, name), f))
    return out


@pytest.mark.parametrize("name, f", public_functions(), ids=lambda x: x if isinstance(x, str) else "")
def test_public_functions_are_typed_and_documented(name, f):
    sig = inspect.signature(f)
    untyped = [p.name for p in sig.parameters.values() if p.annotation is inspect.Parameter.empty]
    assert not untyped, "%s: no type hint for %s" % (name, untyped)
    assert sig.return_annotation is not inspect.Signature.empty, "%s: no return type" % name
    doc = inspect.getdoc(f) or ""
    for section in ("Parameters", "Returns", "Raises", "Examples"):
        assert re.search(r"^%s\n-{%d}$" % (section, len(section)), doc, re.M), (
            "%s: no %s section" % (name, section))
    # Every parameter is described.
    params = doc.split("Parameters\n----------", 1)[1].split("Returns\n-------", 1)[0]
    for p in sig.parameters.values():
        if p.kind is inspect.Parameter.VAR_KEYWORD:
            continue
        assert re.search(r"^(\w+, )*%s\b" % p.name, params, re.M), (
            "%s: parameter %s is not described" % (name, p.name))


def test_the_package_ships_its_types():
    folder = os.path.dirname(seamloss.__file__)
    assert os.path.isfile(os.path.join(folder, "py.typed"))
    stub = os.path.join(folder, "_core.pyi")
    with open(stub) as f:
        declared = set(re.findall(r"^def (\w+)|^(\w+):", f.read(), re.M))
    declared = {a or b for a, b in declared}
    compiled = {n for n in dir(seamloss._core) if not n.startswith("__")}
    assert declared == compiled
    # One version, read by the build from the package.
    from importlib import metadata
    try:
        assert metadata.version("seamloss") == seamloss.__version__
    except metadata.PackageNotFoundError:
        pytest.skip("seamloss is not installed with its metadata")


def test_the_type_hints_check(tmp_path):
    # mypy (Debian's python3-mypy) over the installed package and its stub.
    pytest.importorskip("mypy")
    import subprocess
    import sys
    run = subprocess.run([sys.executable, "-m", "mypy", "--ignore-missing-imports",
                          "--cache-dir", str(tmp_path), os.path.dirname(seamloss.__file__)],
                         capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stdout + run.stderr
