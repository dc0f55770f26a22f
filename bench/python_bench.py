#!/usr/bin/env python3
"""The Python package against the strongest rivals: a vectorised numpy
implementation of the same metric (strong from n = 100 on) and a plain
Python one, sorted() and bisect on lists (the stronger at small n); and its
call overhead against the bare extension call.

Writes, into --out: python.csv (every timing), python_targets.csv (the
targets, as bench/report.R reads them) and python.md (the section of
results.md). Every figure is a median over repetitions; every ratio
compares two benchmarks timed in alternating blocks in the same run, over
the same rotating input sets (one small input scored again and again would
let the branch predictor learn it).

Usage: python3 bench/python_bench.py --out=DIR [--smoke]
The package must be importable (PYTHONPATH naming a pip --target folder).
"""
import argparse
import csv
import os
import statistics
import sys
import time

from bisect import bisect_left, bisect_right

import numpy as np

import seamloss
from seamloss import _core


# ---- the rival: the metric in vectorised numpy ------------------------------

def numpy_details(breaks, guess, last_base):
    """Every component by whole-array numpy operations: sorted copies, the
    checks in the library's order, the regions, one searchsorted to match
    every guess, one division per guess, the nearest per region by
    minimum.reduceat, the total by a sequential cumulative sum in the
    library's order (so that it is the library's total to the last bit)."""
    b = np.sort(np.asarray(breaks, dtype=np.int64))
    g = np.sort(np.asarray(guess, dtype=np.int64))
    if g.size and (g[0] <= 0 or g[-1] >= last_base):
        raise ValueError("guess out of range")
    if g.size > 1 and not (g[1:] > g[:-1]).all():
        raise ValueError("duplicate guess")
    if b.size and (b[0] <= 0 or b[-1] >= last_base):
        raise ValueError("break out of range")
    if b.size > 1 and not (b[1:] > b[:-1]).all():
        raise ValueError("duplicate break")
    k = b.size
    if k == 0:
        unid = np.ones(g.size)
        empty = np.zeros(0)
        total = float(np.cumsum(unid)[-1]) if g.size else 0.0
        return b, g, empty, empty, empty, unid, b, b, total
    right = np.empty(k, dtype=np.int64)
    right[:-1] = (b[:-1] + b[1:]) // 2
    right[-1] = last_base - 1
    left = np.empty(k, dtype=np.int64)
    left[0] = 1
    left[1:] = right[:-1] + 1
    j = np.searchsorted(right, g)
    bj = b[j]
    below = g < bj
    den = np.where(below, bj - left[j], right[j] - bj)
    den[den == 0] = 1          # only where the guess is on its break: distance 0
    dist = np.abs(g - bj) / den
    counts = np.bincount(j, minlength=k)
    imp = np.zeros(k)
    if g.size:
        starts = np.flatnonzero(np.concatenate(([True], j[1:] != j[:-1])))
        imp[j[starts]] = np.minimum.reduceat(dist, starts)
    fp = np.maximum(counts - 1, 0).astype(np.float64)
    fn = (counts == 0).astype(np.float64)
    unid = np.zeros(g.size)
    total = float(np.cumsum(np.concatenate(((fp + fn) + imp, unid)))[-1])
    return b, g, fp, fn, imp, unid, left, right, total


def numpy_total(breaks, guess, last_base):
    return numpy_details(breaks, guess, last_base)[-1]


# ---- the rival at small n: plain Python on lists ----------------------------

def plain_total(breaks, guess, last_base):
    """The total in plain Python, as a Python programmer would write it for
    a few positions: sorted copies, the checks in the library's order, and
    per break two bisects for the guesses of its region and one for the
    nearest of them; the sum in the library's order (per break
    (false positive + false negative) + imprecision, then each unidentified
    guess), so that it is the library's total to the last bit."""
    b = sorted(breaks)
    g = sorted(guess)
    if g and (g[0] <= 0 or g[-1] >= last_base):
        raise ValueError("guess out of range")
    for i in range(1, len(g)):
        if g[i] == g[i - 1]:
            raise ValueError("duplicate guess")
    if b and (b[0] <= 0 or b[-1] >= last_base):
        raise ValueError("break out of range")
    for i in range(1, len(b)):
        if b[i] == b[i - 1]:
            raise ValueError("duplicate break")
    k = len(b)
    if not k:
        total = 0.0
        for _ in g:
            total += 1.0
        return total
    total = 0.0
    left = 1
    lo = 0
    for j in range(k):
        x = b[j]
        right = (x + b[j + 1]) // 2 if j + 1 < k else last_base - 1
        hi = bisect_right(g, right, lo)
        count = hi - lo
        if count:
            at = bisect_left(g, x, lo, hi)
            best = None
            if at < hi:   # the nearest guess at or above the break
                y = g[at]
                best = 0.0 if y == x else (y - x) / (right - x)
            if at > lo:   # the nearest guess below it
                d = (x - g[at - 1]) / (x - left)
                best = d if best is None or d < best else best
            total += float(count - 1) + best
        else:
            total += 1.0
        left = right + 1
        lo = hi
    return total


# ---- timing ------------------------------------------------------------------

def make_sets(n, count, seed):
    """count input sets of n breaks and n guesses: distinct random positions
    (gaps of 1 to 19 bases), shuffled, as int64 arrays."""
    rng = np.random.default_rng(seed)
    sets = []
    for _ in range(count):
        pos = np.cumsum(rng.integers(1, 20, size=2 * n))
        rng.shuffle(pos)
        last = int(pos.max()) + 100
        sets.append((pos[:n].copy(), pos[n:].copy(), last))
    return sets


def block(fn, sets, calls):
    """Seconds per call over `calls` calls rotating through the sets."""
    m = len(sets)
    t0 = time.perf_counter()
    for i in range(calls):
        b, g, last = sets[i % m]
        fn(b, g, last)
    return (time.perf_counter() - t0) / calls


def paired(fa, fb, sets, reps, budget):
    """Alternating blocks of fa and fb; returns the medians of fa's and fb's
    seconds per call and of the ratio fb/fa over the repetitions."""
    per_call = block(fa, sets, 1) + block(fb, sets, 1)
    calls = max(1, int(budget / max(per_call, 1e-9)))
    ta, tb, ratios = [], [], []
    for r in range(reps):
        if r % 2:
            b_ = block(fb, sets, calls)
            a_ = block(fa, sets, calls)
        else:
            a_ = block(fa, sets, calls)
            b_ = block(fb, sets, calls)
        ta.append(a_)
        tb.append(b_)
        ratios.append(b_ / a_)
    return statistics.median(ta), statistics.median(tb), statistics.median(ratios), min(ratios), max(ratios)


def fmt_n(n):
    return "1e%d" % round(np.log10(n)) if n >= 1e4 else str(n)


def us(seconds):
    return "%.3g" % (seconds * 1e6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--smoke", action="store_true")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    smoke = a.smoke
    reps = 1 if smoke else 9
    budget = 0.002 if smoke else 0.08
    rows, targets, md = [], [], []

    # The rival must be the same metric, to the last bit.
    for b, g, last in make_sets(50, 20, 11) + make_sets(3000, 2, 12):
        d = seamloss.error_details(b, g, last)
        r = numpy_details(b, g, last)
        assert seamloss.seam_loss(b, g, last).hex() == float(r[-1]).hex()
        for x, y in zip(d, r[:8]):
            assert np.array_equal(x, y)

    # The plain rival too, on lists (its strongest form).
    for b, g, last in make_sets(1, 50, 13) + make_sets(10, 200, 14) + make_sets(300, 5, 15):
        want = seamloss.seam_loss(b, g, last).hex()
        assert plain_total(b.tolist(), g.tolist(), last).hex() == want
    for b, g, last in ([[], [3, 1], 10], [[5], [], 10], [[2, 8], [1, 2, 3, 9], 10]):
        assert plain_total(b, g, last).hex() == seamloss.seam_loss(b, g, last).hex()

    # 1. Against the numpy rival.
    sizes = [10, 100, 1000] if smoke else [10, 100, 1000, 10 ** 4, 10 ** 5, 10 ** 6]
    vs = []
    for n in sizes:
        count = max(1, min(1000, 200000 // n))
        if smoke:
            count = min(count, 20)
        sets = make_sets(n, count, n)
        for name, ours, rival in (("seam_loss", seamloss.seam_loss, numpy_total),
                                  ("error_details", seamloss.error_details, numpy_details)):
            r_reps = reps if n < 10 ** 6 else max(1, reps // 2)
            t_ours, t_rival, ratio, lo, hi = paired(ours, rival, sets, r_reps,
                                                    budget if n < 10 ** 5 else budget * 4)
            vs.append((n, name, t_ours, t_rival, ratio, lo, hi))
            rows.append({"part": "rival", "n": n, "what": name, "ours_s": t_ours,
                         "rival_s": t_rival, "ratio": ratio})
            want = 10.0 if n <= 100 else 1.5 if n >= 10 ** 5 else None
            if want is not None:
                targets.append(("Python %s() >= %gx faster than vectorised numpy, n = %s" % (
                    name, want, fmt_n(n)), "%.2fx" % ratio, ratio >= want))

    # 1b. Against plain Python at small n, each side given lists (the
    # plain rival's strongest input) and given int64 arrays (numpy's): the
    # strongest rival of each size is the faster of the two.
    plain = []
    for n in ([10, 100] if smoke else [1, 10, 100, 1000]):
        count = 20 if smoke else max(1, min(1000, 200000 // n))
        sets = make_sets(n, count, 100 + n)
        lists = [(b.tolist(), g.tolist(), last) for b, g, last in sets]
        t_ours, t_plain, ratio, lo, hi = paired(seamloss.seam_loss, plain_total, lists, reps,
                                                budget)
        t_ours_a, t_numpy, ratio_n, lo_n, hi_n = paired(seamloss.seam_loss, numpy_total, sets,
                                                        reps, budget)
        strongest = min(ratio, ratio_n)
        plain.append((n, t_ours, t_plain, ratio, lo, hi, t_ours_a, t_numpy, ratio_n, strongest))
        rows.append({"part": "plain", "n": n, "what": "seam_loss vs plain Python (lists)",
                     "ours_s": t_ours, "rival_s": t_plain, "ratio": ratio})
        if n in (10, 100):
            targets.append(("Python seam_loss() >= 5x faster than the strongest rival (plain "
                            "Python on lists, or vectorised numpy), n = %d" % n,
                            "%.2fx" % strongest, strongest >= 5.0))

    # 2. Call overhead at 10 breaks and 10 guesses.
    sets = make_sets(10, 1000 if not smoke else 20, 10)
    sets32 = [(b.astype(np.int32), g.astype(np.int32), last) for b, g, last in sets]
    lists = [(b.tolist(), g.tolist(), last) for b, g, last in sets]
    over = []
    for label, data in (("int64 arrays", sets), ("int32 arrays", sets32), ("lists", lists)):
        t_floor, t_bare, r_bare, _, _ = paired(_core._call_floor, _core.seam_loss, data, reps, budget)
        _, t_py, r_py, _, _ = paired(_core.seam_loss, seamloss.seam_loss, data, reps, budget)
        _, t_det, r_det, _, _ = paired(_core.error_details, seamloss.error_details, data, reps,
                                       budget)
        over.append((label, t_floor, t_bare, t_py, r_py, r_bare, t_det, r_det))
        rows.append({"part": "overhead", "n": 10, "what": label, "ours_s": t_py,
                     "rival_s": t_bare, "ratio": r_py})

    # 3. The crossover of the radix sort before the core's qsort.
    cross_sizes = [16, 32] if smoke else [8, 16, 24, 32, 48, 64, 100, 128, 1024, 10 ** 5]
    cross = []
    default = _core._set_sort_above(0)
    try:
        for n in cross_sizes:
            s = make_sets(n, max(2, min(200, 400000 // n)) if not smoke else 2, 7 + n)
            s = [(b.astype(np.int32), g.astype(np.int32), last) for b, g, last in s]

            def radix(b, g, last):
                _core._set_sort_above(0)
                return _core.seam_loss(b, g, last)

            def qsort_only(b, g, last):
                _core._set_sort_above(1 << 40)
                return _core.seam_loss(b, g, last)

            t_radix, t_q, ratio, _, _ = paired(radix, qsort_only, s, reps, budget)
            # The same lists already sorted: the radix sort finds them in
            # order and leaves them; what is left is the core's qsort on
            # sorted lists, the conversion, the scratch and the scoring.
            ordered = [(np.sort(b), np.sort(g), last) for b, g, last in s]
            t_sorted, _, _, _, _ = paired(radix, radix, ordered, reps, budget)
            cross.append((n, t_radix, t_q, ratio, t_sorted))
            rows.append({"part": "crossover", "n": n, "what": "radix first / qsort alone",
                         "ours_s": t_radix, "rival_s": t_q, "ratio": ratio})
    finally:
        _core._set_sort_above(default)

    # 4. Long tables: score_many() against a plain loop over seam_loss()
    # that splits the tables itself (pandas groupby), as the R benchmark
    # compares seamLossDataset() with a loop over seamLoss().
    batch = None
    try:
        import pandas as pd
    except ImportError:
        pd = None
    if pd is not None:
        n_seq, n_mod = (20, 5) if smoke else (500, 20)
        rng = np.random.default_rng(3)
        last = {"s%d" % i: 10 ** 6 for i in range(n_seq)}
        b_rows, g_rows = [], []
        for sq in last:
            b_rows += [(sq, int(p)) for p in rng.choice(np.arange(1, 10 ** 6), 20, replace=False)]
            for m in range(n_mod):
                g_rows += [(sq, m, int(p)) for p in
                           rng.choice(np.arange(1, 10 ** 6), m + 1, replace=False)]
        tb = pd.DataFrame(b_rows, columns=["sequence", "position"])
        tg = pd.DataFrame(g_rows, columns=["sequence", "model", "position"])

        def table_call(_b, _g, _l):
            return seamloss.score_many(tb, tg, last)

        def plain_loop(_b, _g, _l):
            gs = {k: v.to_numpy() for k, v in tg.groupby(["sequence", "model"]).position}
            bs = {k: v.to_numpy() for k, v in tb.groupby("sequence").position}
            return [seamloss.seam_loss(bs[sq], gs[(sq, m)], last[sq]) for sq in last
                    for m in range(n_mod)]

        ours = table_call(0, 0, 0).by_sequence.total.tolist()
        assert [x.hex() for x in ours] == [x.hex() for x in plain_loop(0, 0, 0)]
        t_many, t_loop, ratio, _, _ = paired(table_call, plain_loop, [(0, 0, 0)],
                                             max(1, reps // 3), budget * 4)
        batch = (n_seq, n_mod, t_many, t_loop)
        rows.append({"part": "batch", "n": n_seq * n_mod, "what": "score_many / plain loop",
                     "ours_s": t_many, "rival_s": t_loop, "ratio": t_many / t_loop})
        targets.append(("Python score_many(), %d sequences x %d models, <= 1.0x a plain loop over "
                        "seam_loss() that splits the tables itself" % (n_seq, n_mod),
                        "%.2f" % (t_many / t_loop), t_many <= t_loop))

    with open(os.path.join(a.out, "python.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=["part", "n", "what", "ours_s", "rival_s", "ratio"])
        w.writeheader()
        w.writerows(rows)
    with open(os.path.join(a.out, "python_targets.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["target", "measured", "met"])
        for t, m, ok in targets:
            w.writerow([t, m, "TRUE" if ok else "FALSE"])

    md.append("bench/python_bench.py, Python %s, numpy %s; the package installed by pip from "
              "the checkout. Inputs as numpy int64 arrays of n distinct random positions each "
              "(breaks and guesses), gaps of 1 to 19 bases, shuffled; the calls rotate over up "
              "to 1000 input sets. The rival is the same metric in vectorised numpy "
              "(`numpy_details()` in the script: sorted copies, the checks, the regions, one "
              "`searchsorted`, one division per guess, `minimum.reduceat`, a sequential "
              "`cumsum` for the total), checked bit for bit against the package first. "
              "Ratios are medians over %d alternating repetitions (range in brackets)." % (
                  sys.version.split()[0], np.__version__, reps))
    md.append("")
    md.append("| n (each) | function | package (us) | numpy rival (us) | rival / package |")
    md.append("|---|---|---|---|---|")
    for n, name, t_o, t_r, ratio, lo, hi in vs:
        md.append("| %s | %s() | %s | %s | %.2fx [%.2f, %.2f] |" % (
            fmt_n(n), name, us(t_o), us(t_r), ratio, lo, hi))
    md.append("")
    md.append("At small n the stronger rival is plain Python: `plain_total()` in the script "
              "(`sorted()`, two `bisect`s per break for its region's guesses and one for the "
              "nearest, the sum in the library's order; checked bit for bit), given lists, its "
              "strongest input; the package is given the same lists. Beside it, numpy's rival "
              "and the package on int64 arrays. The strongest rival is the faster of the two.")
    md.append("")
    md.append("| n (each) | package, lists (us) | plain Python (us) | plain / package | "
              "package, arrays (us) | numpy (us) | numpy / package | strongest rival / package |")
    md.append("|---|---|---|---|---|---|---|---|")
    for n, t_o, t_p, r, lo, hi, t_oa, t_n, r_n, st in plain:
        md.append("| %s | %s | %s | %.2fx [%.2f, %.2f] | %s | %s | %.2fx | %.2fx |" % (
            fmt_n(n), us(t_o), us(t_p), r, lo, hi, us(t_oa), us(t_n), r_n, st))
    md.append("")
    md.append("`margin_scores()` against a plain-Python loop of its definitions: not timed here, "
              "since the companion scores (`seamloss.margin_scores()`) are not in this version "
              "of the package." if not hasattr(seamloss, "margin_scores") else
              "`margin_scores()` against a plain-Python loop of its definitions: "
              "bench/python_margin_bench.py, results in python_margin.md.")
    md.append("")
    md.append("Call overhead at 10 breaks and 10 guesses: the empty extension call (`_core._call_floor`, "
              "three arguments, returns 0.0), the bare extension call (`_core.seam_loss`: converts, "
              "checks and scores), and the package's functions, which wrap it in one Python call "
              "(`error_details()` also builds its named tuple).")
    md.append("")
    md.append("| input | empty call (us) | bare `_core.seam_loss` (us) | `seam_loss()` (us) | "
              "`seam_loss()` / bare | bare / empty | `error_details()` (us) | "
              "`error_details()` / bare `_core.error_details` |")
    md.append("|---|---|---|---|---|---|---|---|")
    for label, t_floor, t_bare, t_py, r_py, r_bare, t_det, r_det in over:
        md.append("| %s | %s | %s | %s | %.2f | %.2f | %s | %.2f |" % (
            label, us(t_floor), us(t_bare), us(t_py), r_py, r_bare, us(t_det), r_det))
    md.append("")
    md.append("Crossover of the radix sort that the extension runs on its copies before the "
              "core's `qsort` (which then finds them sorted), `seam_loss` on int32 arrays of n "
              "breaks and n guesses; the extension radix sorts lists longer than %d." % default)
    md.append("")
    md.append("| n (each) | radix first (us) | qsort alone (us) | qsort alone / radix first | "
              "the lists already sorted (us) |")
    md.append("|---|---|---|---|---|")
    for n, t_r, t_q, ratio, t_s in cross:
        md.append("| %s | %s | %s | %.2f | %s |" % (fmt_n(n), us(t_r), us(t_q), ratio, us(t_s)))
    md.append("")
    if batch is not None:
        md.append("Long tables: `score_many()` on %d sequences (20 breaks each) x %d models (1 to "
                  "%d guesses), %.3g s, against a plain loop over `seam_loss()` that splits the "
                  "tables itself with pandas' `groupby()`, %.3g s: %.2fx (the same totals, checked)."
                  % (batch[0], batch[1], batch[1], batch[2], batch[3], batch[2] / batch[3]))
    else:
        md.append("Long tables: pandas is not installed; `score_many()` was not timed.")
    md.append("")
    with open(os.path.join(a.out, "python.md"), "w") as f:
        f.write("\n".join(md) + "\n")
    print("\n".join(md))


if __name__ == "__main__":
    main()
