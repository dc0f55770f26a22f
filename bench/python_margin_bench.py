#!/usr/bin/env python3
"""seamloss.margin_scores() against a plain-Python loop of the scores'
definitions (plain_scores() below), checked equal first, timed in one run.

The rival works on lists: sorted(), bisect where the definition allows.
F1: each break in increasing order takes the nearest guess not yet taken
within the margin, the smaller on a tie; the candidates are the guesses in
[t - margin, t + margin], found with two bisects and scanned in full.
Covering and Rand index: no per-base loop (a per-base loop of the Rand
index is O(n^2) pairs and cannot run at n = 1e6); both walk the pairs of
overlapping segments of the two segmentations in one merge, which is what
a plain loop of "largest Jaccard index over the guessed segments" and of
"pairs in one segment of both" comes to once non-overlapping pairs (Jaccard
0, no shared pair) are skipped. Hausdorff: one bisect per point.

Writes, into --out: python_margin.csv and python_margin.md.
Usage: python3 bench/python_margin_bench.py --out=DIR [--smoke]
"""
import argparse
import csv
import math
import os
import random
import statistics
import sys
import time
from bisect import bisect_left, bisect_right

import numpy as np

import seamloss

NAN = float("nan")


def plain_matched(T, X, margin):
    taken = [False] * len(X)
    m = 0
    for t in T:
        best = -1
        for j in range(bisect_left(X, t - margin), bisect_right(X, t + margin)):
            if not taken[j] and (best < 0 or abs(X[j] - t) < abs(X[best] - t)):
                best = j
        if best >= 0:
            taken[best] = True
            m += 1
    return m


def plain_segments(T, X, n):
    A = [0] + T + [n]
    G = [0] + X + [n]
    cover = 0.0
    same_ag = 0
    j = 0
    for i in range(len(A) - 1):
        lo, hi = A[i], A[i + 1]
        best = 0.0
        while G[j + 1] <= lo:
            j += 1
        k = j
        while k < len(G) - 1 and G[k] < hi:
            glo, ghi = G[k], G[k + 1]
            inter = min(hi, ghi) - max(lo, glo)
            jac = inter / ((hi - lo) + (ghi - glo) - inter)
            if jac > best:
                best = jac
            same_ag += inter * (inter - 1) // 2
            k += 1
        cover += (hi - lo) * best
    same_a = sum((A[i + 1] - A[i]) * (A[i + 1] - A[i] - 1) // 2 for i in range(len(A) - 1))
    same_g = sum((G[i + 1] - G[i]) * (G[i + 1] - G[i] - 1) // 2 for i in range(len(G) - 1))
    total = float(n) * (n - 1) / 2
    rand = (total - float(same_a) - float(same_g) + 2 * float(same_ag)) / total \
        if total > 0 else NAN
    return cover / n, rand


def plain_far(A, B):
    worst = 0
    for a in A:
        i = bisect_left(B, a)
        d = min(B[i] - a if i < len(B) else math.inf, a - B[i - 1] if i > 0 else math.inf)
        if d > worst:
            worst = d
    return worst


def plain_scores(T, X, n, margin=5):
    """One annotator, start counted as a change point (margin_scores' defaults)."""
    T, X = sorted(T), sorted(X)
    m = plain_matched(T, X, margin)
    precision = (m + 1) / (len(X) + 1)
    recall = (m + 1) / (len(T) + 1)
    f1 = 2 * precision * recall / (precision + recall)
    cover, rand = plain_segments(T, X, n)
    haus = float(max(plain_far(T, X), plain_far(X, T))) if T and X else NAN
    return {"precision": precision, "recall": recall, "f1": f1, "covering": cover,
            "hausdorff": haus, "rand_index": rand}


def plain_table(seq, bpos, gseq, gmod, gpos, last, margin=5):
    """The table form: rows grouped by (sequence, model) in dicts."""
    br, gu = {}, {}
    for s, p in zip(seq, bpos):
        br.setdefault(s, []).append(p)
    for s, k, p in zip(gseq, gmod, gpos):
        gu.setdefault((s, k), []).append(p)
    mods = sorted({k for k in gmod})
    return [plain_scores(br.get(s, []), gu.get((s, k), []), last[s], margin)
            for s in last for k in mods]


def same(a, b):
    return all((math.isnan(a[k]) and math.isnan(b[k])) or a[k] == b[k]
               for k in seamloss.margin.SCORES)


def sample(rng, n, k):
    return rng.sample(range(1, n), k)


def timed(fn, budget):
    count, t = 0, 0.0
    t0 = time.perf_counter()
    while True:
        fn()
        count += 1
        t = time.perf_counter() - t0
        if t >= budget:
            return t / count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--smoke", action="store_true")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    reps = 1 if a.smoke else 7
    budget = 0.002 if a.smoke else 0.2
    rng = random.Random(20270103)
    cases = [(10 ** 3, 5), (10 ** 3, 50)] if a.smoke else \
        [(10 ** 3, 5), (10 ** 3, 100), (10 ** 5, 10), (10 ** 5, 300),
         (10 ** 6, 10), (10 ** 6, 300)]
    rows, md = [], []
    for n, k in cases:
        T, X = sample(rng, n, k), sample(rng, n, k + k // 3)
        ours = seamloss.margin_scores(T, X, n)
        theirs = plain_scores(T, X, n)
        if not same(ours, theirs):
            sys.exit("plain_scores() differs from margin_scores() at n = %d, k = %d:\n%r\n%r"
                     % (n, k, ours, theirs))
        to, tr = [], []
        for _ in range(reps):
            to.append(timed(lambda: seamloss.margin_scores(T, X, n), budget))
            tr.append(timed(lambda: plain_scores(T, X, n), budget))
        load = os.getloadavg()[0]
        t_o, t_r = statistics.median(to), statistics.median(tr)
        rows.append({"what": "one sequence", "n": n, "breaks": k, "guesses": len(X),
                     "ours_s": t_o, "rival_s": t_r, "ratio": t_r / t_o, "load1": load})
    n_seq, n_mod = (50, 5) if a.smoke else (10000, 5)
    import pandas as pd
    last = {"s%d" % i: 1000 for i in range(n_seq)}
    seq, bpos, gseq, gmod, gpos = [], [], [], [], []
    for s in last:
        for p in sorted(sample(rng, 1000, 5)):
            seq.append(s)
            bpos.append(p)
        for m in range(n_mod):
            for p in sample(rng, 1000, rng.randint(1, 8)):
                gseq.append(s)
                gmod.append("m%d" % m)
                gpos.append(p)
    bdf = pd.DataFrame({"sequence": seq, "position": bpos})
    gdf = pd.DataFrame({"sequence": gseq, "model": gmod, "position": gpos})

    def rival():
        return plain_table(bdf["sequence"].tolist(), bdf["position"].tolist(),
                           gdf["sequence"].tolist(), gdf["model"].tolist(),
                           gdf["position"].tolist(), last)
    ours = seamloss.margin_scores(bdf, gdf, last)
    theirs = rival()
    for r, t in zip(ours.to_dict("records"), theirs):
        if not same(r, t):
            sys.exit("plain_table() differs from margin_scores() on the table:\n%r\n%r" % (r, t))
    tab_reps = 1 if a.smoke else 3
    to, tr = [], []
    for _ in range(tab_reps):
        t0 = time.perf_counter()
        seamloss.margin_scores(bdf, gdf, last)
        to.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        rival()
        tr.append(time.perf_counter() - t0)
    t_o, t_r = statistics.median(to), statistics.median(tr)
    rows.append({"what": "table %d x %d" % (n_seq, n_mod), "n": 1000, "breaks": 5,
                 "guesses": "1-8", "ours_s": t_o, "rival_s": t_r, "ratio": t_r / t_o,
                 "load1": os.getloadavg()[0]})
    with open(os.path.join(a.out, "python_margin.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)
    md.append("`margin_scores()` against a plain-Python loop of its definitions "
              "(`plain_scores()` in bench/python_margin_bench.py, Python %s, on lists; the same "
              "floats, bit for bit, checked on every input timed). The rival's F1 scans the "
              "guesses within the margin of each break (two bisects); its covering and Rand index "
              "walk the pairs of overlapping segments, not the bases (a per-base Rand loop is "
              "O(n^2)); Hausdorff one bisect per point. Random distinct positions; guesses = "
              "breaks x 4/3. Medians over %d alternating repetitions; load = 1-minute load "
              "average when the row was measured." % (sys.version.split()[0], reps))
    md.append("")
    md.append("| input | n | breaks | guesses | margin_scores() (us) | plain loop (us) | "
              "plain / margin_scores | load |")
    md.append("|---|---|---|---|---|---|---|---|")
    for r in rows:
        md.append("| %s | %g | %s | %s | %.1f | %.1f | %.2fx | %.2f |" % (
            r["what"], r["n"], r["breaks"], r["guesses"], r["ours_s"] * 1e6,
            r["rival_s"] * 1e6, r["ratio"], r["load1"]))
    md.append("")
    md.append("The table row: DataFrames of %d sequences (5 breaks each, n = 1000) x %d models "
              "(1 to 8 guesses); the rival takes the columns as lists and groups them in dicts "
              "(median of %d runs)." % (n_seq, n_mod, tab_reps))
    with open(os.path.join(a.out, "python_margin.md"), "w") as f:
        f.write("\n".join(md) + "\n")
    print("\n".join(md))


if __name__ == "__main__":
    main()
