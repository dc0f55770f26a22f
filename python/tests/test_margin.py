"""margin_scores(): against a base-by-base model of the definitions on many
random sequences (1 to 5 annotators, guesses on the margin's edges and
ties), hand-worked cases, bad input, and against R's marginScores() to the
last bit (the R side is r_margin_side.R, run as test_cross_language.py runs
its own)."""
import math
import os
import random
import subprocess

import pytest

import seamloss
from seamloss.margin import margin_scores

try:
    import pandas as pd
except ImportError:
    pd = None
HERE = os.path.dirname(os.path.abspath(__file__))


def model(sets, X, n, margin, start=True):
    """The scores from their definitions, base by base; sums added in the
    annotators' and segments' order."""
    s0 = [0] if start else []
    Xs = s0 + sorted(X)

    def matched(T):
        taken, m = set(), 0
        for t in sorted(T):
            best = None
            for j, x in enumerate(Xs):
                d = abs(x - t)
                if j not in taken and d <= margin and (best is None or d < abs(Xs[best] - t)):
                    best = j
            if best is not None:
                taken.add(best)
                m += 1
        return m
    U = s0 + sorted(set().union(*map(set, sets)))
    P = matched(U) / len(Xs) if Xs else math.nan
    rs, rc = 0.0, 0
    for T in sets:
        TT = s0 + sorted(T)
        if TT:
            rs += matched(TT) / len(TT)
            rc += 1
    R = rs / rc if rc else math.nan
    F = math.nan if math.isnan(P) or math.isnan(R) else (2 * P * R / (P + R) if P + R > 0 else 0.0)

    def segs(b):
        e = sorted(b) + [n]
        s = [0] + sorted(b)
        return [set(range(s[i] + 1, e[i] + 1)) for i in range(len(e))]

    def label(b):
        return [sum(1 for x in b if x < i) for i in range(1, n + 1)]
    cov = hs = rsum = 0.0
    hc = 0
    for T in sets:
        c = 0.0
        for a in segs(T):
            best = 0.0
            for g in segs(X):
                best = max(best, len(a & g) / len(a | g))
            c += len(a) * best
        cov += c / n
        if T and X:
            hs += max(max(min(abs(x - t) for x in X) for t in T),
                      max(min(abs(t - x) for t in T) for x in X))
            hc += 1
        la, lg = label(T), label(X)
        if n > 1:
            agree = sum((la[i] == la[j]) == (lg[i] == lg[j])
                        for i in range(n) for j in range(i + 1, n))
            rsum += agree / (n * (n - 1) / 2)
    K = len(sets)
    return {"precision": P, "recall": R, "f1": F, "covering": cov / K,
            "hausdorff": hs / hc if hc else math.nan,
            "rand_index": rsum / K if n > 1 else math.nan}


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a.hex() == float(b).hex()


def random_case(rng):
    n = rng.choice([1, 2, 3] + list(range(5, 41)))
    margin = rng.randint(0, 5)
    sets = [sorted(rng.sample(range(1, n), min(n - 1, rng.randint(0, 7))))
            for _ in range(rng.randint(1, 5))]
    allb = sorted(set().union(*map(set, sets)))
    near = [b + d for b in allb for d in (margin, -margin, margin + 1, -margin - 1)]
    near += [(a + b) // 2 for a, b in zip(allb, allb[1:]) if (a + b) % 2 == 0]
    pool = sorted({p for p in near if 1 <= p < n} | set(rng.sample(range(1, n), min(n - 1, 4))))
    X = sorted(rng.sample(pool, rng.randint(0, len(pool))))
    return sets, X, n, margin, rng.random() < 0.75


def test_matches_the_definitions_on_random_sequences():
    rng = random.Random(25)
    for _ in range(800):
        sets, X, n, margin, start = random_case(rng)
        got = margin_scores(sets, X, n, margin=margin, start=start)
        want = model(sets, X, n, margin, start)
        for k in want:
            assert same(got[k], want[k]), (k, sets, X, n, margin, start, got, want)


@pytest.mark.parametrize("breaks, guesses, n, kw, want", [
    # TCPD's businv against binary segmentation: only the start is matched.
    ([119, 203, 213], [171, 248], 300, {}, {"precision": 1 / 3, "recall": 1 / 4,
                                             "hausdorff": 52.0}),
    # A guess exactly `margin` off is taken; the tie goes to the smaller guess.
    ([10, 14], [8, 12], 30, {"margin": 2, "start": False}, {"precision": 1.0, "recall": 1.0}),
    # One annotator marked nothing: no Hausdorff distance for them.
    ([[40, 70], []], [38, 90], 100, {}, {"hausdorff": 20.0, "recall": (2 / 3 + 1) / 2}),
    ([3], [], 9, {"start": False}, {"precision": math.nan, "f1": math.nan, "recall": 0.0}),
    ([], [], 1, {}, {"rand_index": math.nan, "covering": 1.0, "f1": 1.0}),
])
def test_hand_worked(breaks, guesses, n, kw, want):
    got = margin_scores(breaks, guesses, n, **kw)
    for k, v in want.items():
        assert same(got[k], v), (k, got[k], v)


@pytest.mark.parametrize("call, cls, text", [
    (lambda: margin_scores([3], [4], 10, margin=-1), seamloss.ArgumentValueError,
     "'margin' must be one whole number of 0 or more"),
    (lambda: margin_scores([3], [4], 10, margin=1.5), seamloss.ArgumentValueError, "not 1.5"),
    (lambda: margin_scores([3], [4], 10, margin=float("nan")), seamloss.ArgumentValueError,
     "'margin'"),
    (lambda: margin_scores([3], [4], 10, start=None), seamloss.ArgumentTypeError, "'start'"),
    (lambda: margin_scores([3, 3], [4], 10), seamloss.ArgumentValueError,
     "'breaks' has position 3 twice"),
    (lambda: margin_scores([3], [10], 10), seamloss.ArgumentValueError,
     "'guesses'[0] is 10; positions lie from 1 to last_base - 1 = 9"),
    (lambda: margin_scores([3], ["4"], 10), seamloss.ArgumentTypeError, "'guesses'"),
])
def test_bad_input(call, cls, text):
    with pytest.raises(cls) as e:
        call()
    assert text in str(e.value)


@pytest.mark.skipif(pd is None, reason="pandas is not installed")
def test_table_form_and_its_refusals():
    breaks = pd.DataFrame({"sequence": ["s", "s", "s", "t"], "annotator": ["b", "a", "a", "a"],
                           "position": [None, 10, 20, 5]})
    guesses = pd.DataFrame({"sequence": ["s", "s", "t"], "model": [1, 1, 1],
                            "position": [11, 30, None]})
    t = margin_scores(breaks, guesses, {"s": 50, "t": 9}, margin=2)
    assert list(t["n_annotators"]) == [2, 1] and list(t["n_guesses"]) == [2, 0]
    one = margin_scores([[10, 20], []], [11, 30], 50, margin=2)
    assert all(same(t[k][0], one[k]) for k in one)
    with pytest.raises(seamloss.ArgumentValueError, match="column 'annotator' is missing in row 0"):
        margin_scores(breaks.assign(annotator=[None, "a", "a", "a"]), guesses, {"s": 50, "t": 9})
    with pytest.raises(seamloss.ArgumentValueError, match="no row for sequence 't'"):
        margin_scores(breaks[breaks.sequence == "s"], guesses, {"s": 50, "t": 9})
    with pytest.warns(seamloss.MissingModelsWarning):
        margin_scores(breaks, guesses[guesses.sequence == "s"], {"s": 50, "t": 9})
    # Shifting a sequence (positions, first and last base) changes no score.
    shift = pd.DataFrame({"sequence": ["s", "t"], "first_base": [101, 11], "last_base": [150, 19]})
    moved = margin_scores(breaks.assign(position=breaks.position + [100, 100, 100, 10]),
                          guesses.assign(position=guesses.position + [100, 100, 10]), shift,
                          margin=2)
    assert moved.drop(columns="sequence").equals(t.drop(columns="sequence"))


def _r():
    lib = os.environ.get("SEAMLOSS_R_LIB")
    rscript = os.environ.get("RSCRIPT") or "Rscript"
    if not lib or not os.path.isdir(os.path.join(lib, "seamLoss")):
        if os.environ.get("SEAMLOSS_REQUIRE_R"):
            pytest.fail("the R package is not installed in SEAMLOSS_R_LIB (%r)" % lib)
        pytest.skip("the R package is not installed in SEAMLOSS_R_LIB")
    return rscript, lib


@pytest.mark.skipif(pd is None, reason="pandas is not installed")
def test_same_bits_as_R(tmp_path):
    rscript, lib = _r()
    rng = random.Random(2025)
    brows, grows, lrows = [], [], []
    for s in range(150):
        sets, X, n, margin, _ = random_case(rng)
        name = "q%03d" % s
        lrows.append((name, n))
        for k, T in enumerate(sets):
            brows += [(name, "a%d" % k, p) for p in T] or [(name, "a%d" % k, None)]
        for m in (1, 2):
            Xm = X if m == 1 else sorted(rng.sample(range(1, n), min(n - 1, rng.randint(0, 6))))
            grows += [(name, m, p) for p in Xm] or [(name, m, None)]
    breaks = pd.DataFrame(brows, columns=["sequence", "annotator", "position"])
    guesses = pd.DataFrame(grows, columns=["sequence", "model", "position"])
    last = pd.DataFrame(lrows, columns=["sequence", "last_base"])
    breaks.astype({"position": "Int64"}).to_csv(tmp_path / "breaks.csv", index=False)
    guesses.astype({"position": "Int64"}).to_csv(tmp_path / "guesses.csv", index=False)
    last.to_csv(tmp_path / "last_base.csv", index=False)
    for margin, start in ((5, True), (2, False)):
        run = subprocess.run([rscript, "--vanilla", os.path.join(HERE, "r_margin_side.R"), lib,
                              str(tmp_path), str(margin), str(start).upper()],
                             capture_output=True, text=True, timeout=600)
        assert run.returncode == 0, run.stderr
        theirs = pd.read_csv(tmp_path / "margin_r.csv", keep_default_na=False)
        ours = margin_scores(breaks, guesses, last, margin=margin, start=start)
        assert len(theirs) == len(ours) == 300
        assert list(theirs["sequence"]) == list(ours["sequence"])
        assert list(theirs["model"]) == list(ours["model"])
        for col in ("precision", "recall", "f1", "covering", "hausdorff", "rand.index"):
            mine = ours[col.replace(".", "_")].tolist()
            other = [math.nan if v == "NA" else float.fromhex(v) for v in theirs[col]]
            assert all(same(a, b) for a, b in zip(mine, other)), col
