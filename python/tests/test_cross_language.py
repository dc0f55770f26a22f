"""The R package and this package on the same cases in the same run: the
same totals and components to the last bit, the same failed checks (R's
indices are 1-based), and score_many() against seamLossDataset().

Needs Rscript and the R package installed in the library that
SEAMLOSS_R_LIB names (the ctest entry passes the one the package checks
install); without them the test is skipped, or fails when
SEAMLOSS_REQUIRE_R is set, as it is under ctest."""
import os
import random
import shutil
import subprocess

import numpy as np
import pytest

import seamloss
from cases import hand_cases, random_annotated_dataset, random_cases, random_dataset

try:
    import pandas as pd
except ImportError:
    pd = None
HERE = os.path.dirname(os.path.abspath(__file__))
INT32_MIN = -2 ** 31


def _r_library():
    lib = os.environ.get("SEAMLOSS_R_LIB")
    rscript = os.environ.get("RSCRIPT") or shutil.which("Rscript")
    missing = None
    if not lib or not os.path.isdir(os.path.join(lib, "seamLoss")):
        missing = "the R package is not installed in SEAMLOSS_R_LIB (%r)" % lib
    elif not rscript:
        missing = "Rscript is not on PATH"
    if missing:
        if os.environ.get("SEAMLOSS_REQUIRE_R"):
            pytest.fail(missing)
        pytest.skip(missing)
    return rscript, lib


def _large_cases():
    """Lists past both packages' presorting thresholds (R's 1400, the
    extension's 24 and its GIL release at 2048), one of them failing."""
    rng = random.Random(77)
    out = []
    for nb, ng, last in ((1500, 1500, 10 ** 5), (3000, 6000, 10 ** 7), (40, 5000, 6000)):
        out.append((rng.sample(range(1, last), nb), rng.sample(range(1, last), ng), last))
    b, g, last = out[1]
    out.append((b, g + [g[100]], last))
    return out


def _cases():
    # R's integers cannot hold -2^31 (it is their NA): cases with it stay
    # on this side.
    return [c for c in hand_cases() + random_cases(2024, 3000) + _large_cases()
            if INT32_MIN not in c[0] and INT32_MIN not in c[1]]


@pytest.fixture(scope="module")
def r_results(tmp_path_factory):
    rscript, lib = _r_library()
    d = tmp_path_factory.mktemp("cross")
    cases = _cases()
    with open(d / "cases.txt", "w") as f:
        for b, g, last in cases:
            f.write("%d;%s;%s\n" % (last, ",".join(map(str, b)), ",".join(map(str, g))))
    dataset = None
    if pd is not None:
        dataset = random_dataset(7, n_seq=60)[:3]
        breaks, guesses, last = dataset
        breaks.to_csv(d / "breaks.csv", index=False)
        guesses.astype({"position": "Int64"}).to_csv(d / "guesses.csv", index=False)
        pd.DataFrame({"sequence": list(last), "last_base": list(last.values())}).to_csv(
            d / "last_base.csv", index=False)
        # Sequences that start at their first bases.
        fb_breaks, fb_guesses, fb_last = random_annotated_dataset(
            8, n_seq=40, max_annotators=1, first_bases=True)[:3]
        fb_breaks = fb_breaks.drop(columns="annotator").dropna().astype({"position": int})
        fb_breaks.to_csv(d / "breaks_fb.csv", index=False)
        fb_guesses.astype({"position": "Int64"}).to_csv(d / "guesses_fb.csv", index=False)
        fb_last.to_csv(d / "last_base_fb.csv", index=False)
        dataset = dataset + ((fb_breaks, fb_guesses, fb_last),)
        # Several annotators per sequence (some who marked no break), from
        # first bases.
        ann = random_annotated_dataset(9, n_seq=40, first_bases=True)[:3]
        ann[0].astype({"position": "Int64"}).to_csv(d / "breaks_ann.csv", index=False)
        ann[1].astype({"position": "Int64"}).to_csv(d / "guesses_ann.csv", index=False)
        ann[2].to_csv(d / "last_base_ann.csv", index=False)
        dataset = dataset + (ann,)
    run = subprocess.run([rscript, "--vanilla", os.path.join(HERE, "r_side.R"), lib, str(d)],
                         capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stderr
    with open(d / "cases_r.txt") as f:
        lines = f.read().splitlines()
    return cases, lines, dataset, d


def _hex(s):
    return [float.fromhex(x).hex() for x in s.split(",")] if s else []


def _ints(s):
    return [int(x) for x in s.split(",")] if s else []


def test_totals_components_and_failures_agree(r_results):
    cases, lines, _, _ = r_results
    assert len(lines) == len(cases)
    n_ok = 0
    for (b, g, last), line in zip(cases, lines):
        f = line.split(";")
        if f[0] == "ok":
            n_ok += 1
            assert seamloss.seam_loss(b, g, last).hex() == _hex(f[1])[0], (b, g, last)
            d = seamloss.error_details(b, g, last)
            assert d.breaks.tolist() == _ints(f[2]) and d.guess.tolist() == _ints(f[3])
            for k, field in enumerate(("false_positive", "false_negative", "imprecision",
                                       "guess_unidentified")):
                assert [v.hex() for v in getattr(d, field).tolist()] == _hex(f[4 + k]), field
            assert d.left.tolist() == _ints(f[8]) and d.right.tolist() == _ints(f[9])
        else:
            with pytest.raises(seamloss.PositionError) as e:
                seamloss.seam_loss(b, g, last)
            err = e.value
            index = err.index if isinstance(err.index, tuple) else (err.index,)
            assert (str(err.status), err.argument, list(index), str(err.value)) == (
                f[1], f[2], _ints(f[3]), f[4]), (b, g, last)
    assert n_ok > len(cases) // 2


def _same_table(ours, theirs, name):
    """R's table (doubles in hexadecimal) equal to ours, column by column,
    to the last bit; R's dots are underscores here."""
    assert [c.replace(".", "_") for c in theirs.columns] == list(ours.columns), name
    assert len(theirs) == len(ours), name
    for rc, col in zip(theirs.columns, ours.columns):
        mine = ours[col].tolist()
        other = theirs[rc].tolist()
        if ours[col].dtype == np.float64:
            assert [v.hex() for v in mine] == [float.fromhex(v).hex() for v in other], (name, col)
        elif ours[col].dtype == bool:
            assert mine == [v in (True, "TRUE") for v in other], (name, col)
        else:
            assert [str(v) for v in mine] == [str(v) for v in other], (name, col)


def test_several_annotators_agree_with_seamLossDataset(r_results):
    _, _, dataset, d = r_results
    if dataset is None:
        pytest.skip("pandas is not installed")
    if not os.path.exists(d / "by.annotator_ann.csv"):
        pytest.skip("this version of the R package takes no annotator column")
    breaks, guesses, last = dataset[4]
    py = seamloss.score_many(breaks, guesses, last, model=["method", "param"],
                             missing="no_guesses")
    for name, ours in (("by.sequence", py.by_sequence), ("by.model", py.by_model),
                       ("by.annotator", py.by_annotator)):
        theirs = pd.read_csv(d / ("%s_ann.csv" % name), keep_default_na=False,
                             dtype={"annotator": str, "sequence": str})
        _same_table(ours, theirs, name)


@pytest.mark.parametrize("missing", ["no_guesses", "drop", "first_base"])
def test_score_many_agrees_with_seamLossDataset(r_results, missing):
    _, _, dataset, d = r_results
    if dataset is None:
        pytest.skip("pandas is not installed")
    if missing == "first_base":
        # Each sequence from its first base, scored as R scores it.
        breaks, guesses, last = dataset[3]
        missing, suffix = "no_guesses", "fb"
    else:
        breaks, guesses, last = dataset[0], dataset[1], dataset[2]
        suffix = missing.replace("_", ".")
    py = seamloss.score_many(breaks, guesses, last, model=["method", "param"], missing=missing)
    assert py.by_annotator is None
    for name, ours in (("by.sequence", py.by_sequence), ("by.model", py.by_model)):
        theirs = pd.read_csv(d / ("%s_%s.csv" % (name, suffix)), keep_default_na=False)
        assert [c.replace(".", "_") for c in theirs.columns] == list(ours.columns)
        assert len(theirs) == len(ours)
        for rc, col in zip(theirs.columns, ours.columns):
            mine = ours[col].tolist()
            other = theirs[rc].tolist()
            if ours[col].dtype == np.float64:
                assert [v.hex() for v in mine] == [float.fromhex(v).hex() for v in other], col
            elif ours[col].dtype == bool:
                assert mine == [v in (True, "TRUE") for v in other], col
            else:
                assert [str(v) for v in mine] == [str(v) for v in other], col
