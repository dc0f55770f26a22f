"""The field's scores of a segmentation beside seamloss's error: precision,
recall and F1 with a margin and the covering, as the Turing change-point
benchmark (TCPD) defines them, and the Hausdorff distance and the Rand index
as ruptures reports them. The same numbers, to the last bit, as R's
``marginScores()``.

A break at position ``p`` ends a segment at base ``p`` (bases from 1; see
the package's docstring); ``n`` is the last base. 0-based change indices,
ruptures' lists ending in ``n`` and TCPD's locations are all positions as
they stand, the ``n`` at the end of ruptures' lists dropped
(``from_ruptures()``, ``read_tcpd()``).

- F1: with ``start=True`` (as the benchmark does) the start of the sequence
  is a change point of every annotator's set and of the guesses' set. A set
  of breaks is matched to the guesses one to one: its breaks in increasing
  order, each taking the nearest guess not yet taken within ``margin``
  (a guess exactly ``margin`` off is taken; on a tie, the smaller guess).
  Precision is the number of breaks of the union of the annotators' sets
  matched over the number of guesses; recall the mean over annotators of
  their breaks matched over their number; F1 their harmonic mean (0 when
  both are 0).
- Covering of an annotator's segmentation A by the guesses' G: ``1/n`` times
  the sum over segments ``a`` of A of ``|a|`` times the largest Jaccard
  index ``|a & g| / |a | g|`` over segments ``g`` of G.
- Hausdorff: the larger of the farthest break's distance to its nearest
  guess and the farthest guess's to its nearest break; NaN when either set
  is empty.
- Rand index: the share of pairs of bases ``i < j`` that both segmentations
  put in one segment, or both in different segments.

With several annotators each score but precision is the mean over the
annotators (added in their order; for tables, in the order they first
appear for the sequence, as R adds them) of those for whom it is defined. A score is NaN where
it is undefined: precision without guesses and ``start=False``, an
annotator's recall without breaks and ``start=False``, F1 where either is
NaN, Hausdorff as above, and the Rand index of a sequence of one base.

Everything is computed from the segments' boundaries, never base by base:
O((breaks + guesses) log guesses) per annotator.
"""
import bisect
import math
import warnings
from typing import Any, Dict, List, Sequence, Union

import numpy as np

from ._errors import ArgumentTypeError, ArgumentValueError, MissingModelsWarning

NAN = float("nan")
SCORES = ("precision", "recall", "f1", "covering", "hausdorff", "rand_index")


def _whole(value: Any, what: str) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, float, np.integer,
                                                                       np.floating)):
        raise ArgumentTypeError("%s must be a whole number, not %r" % (what, value), what)
    if not math.isfinite(value) or value != int(value):
        raise ArgumentValueError("%s must be a whole number, not %r" % (what, value), what)
    return int(value)


def _margin(margin: Any) -> int:
    if isinstance(margin, (bool, np.bool_)) or not isinstance(
            margin, (int, float, np.integer, np.floating)) or not math.isfinite(margin) or \
            margin < 0 or margin != int(margin):
        raise ArgumentValueError("'margin' must be one whole number of 0 or more (the largest "
                                 "distance in bases at which a guess detects a break), not %r"
                                 % (margin,), "margin")
    return int(margin)


def _positions(x: Any, n: int, arg: str) -> List[int]:
    """Sorted distinct positions from 1 to n - 1, refused otherwise."""
    if x is None:
        return []
    # Plain ints pass with checks of the whole list; anything else, or any
    # failed check, goes through the per-position diagnosis below.
    v = x.tolist() if isinstance(x, np.ndarray) else x
    if type(v) is list and all(type(e) is int for e in v):
        s = sorted(v)
        if not s or (s[0] >= 1 and s[-1] < n and len(set(s)) == len(s)):
            return s
    if isinstance(x, (str, bytes)) or not hasattr(x, "__len__"):
        raise ArgumentTypeError("'%s' must be a list of positions" % arg, arg)
    out = [_whole(v, "'%s'" % arg) for v in (x.tolist() if hasattr(x, "tolist") else x)]
    for i, v in enumerate(out):
        if v < 1 or v >= n:
            raise ArgumentValueError("'%s'[%d] is %d; positions lie from 1 to last_base - 1 = %d"
                                     % (arg, i, v, n - 1), arg)
    s = sorted(out)
    for a, b in zip(s, s[1:]):
        if a == b:
            raise ArgumentValueError("'%s' has position %d twice" % (arg, a), arg)
    return s


def _matched(T: List[int], X: List[int], margin: int) -> int:
    """Breaks of T (sorted) matched to guesses X (sorted): each in turn
    takes the nearest guess not yet taken within the margin, the smaller
    on a tie."""
    taken = set()
    m = 0
    for t in T:
        left = bisect.bisect_right(X, t) - 1
        right = left + 1
        while True:
            dl = t - X[left] if left >= 0 else math.inf
            dr = X[right] - t if right < len(X) else math.inf
            go_left = dl <= dr
            d = dl if go_left else dr
            if d > margin:
                break
            c = left if go_left else right
            if c not in taken:
                taken.add(c)
                m += 1
                break
            if go_left:
                left -= 1
            else:
                right += 1
    return m


def _c2(x: int) -> int:
    return x * (x - 1) // 2


def _segment_scores(T: List[int], X: List[int], n: int) -> Any:
    """Covering of T's segmentation by X's, and their Rand index, in one
    walk over the pairs of overlapping segments."""
    gb = [0] + X + [n]                       # guess segment j is (gb[j], gb[j+1]]
    cover = 0.0
    same_ag = 0
    same_a = 0
    # Every guessed segment is entered once as j moves on: same_g there.
    same_g = gb[1] * (gb[1] - 1) // 2
    j = 0
    lo = 0
    for hi in T + [n]:
        length = hi - lo
        same_a += length * (length - 1) // 2
        if gb[j + 1] <= lo:
            j += 1
            g = gb[j + 1] - gb[j]
            same_g += g * (g - 1) // 2
        best = 0.0
        while True:
            glo, ghi = gb[j], gb[j + 1]
            inter = (hi if hi < ghi else ghi) - (lo if lo > glo else glo)
            jac = inter / (length + (ghi - glo) - inter)
            if jac > best:
                best = jac
            same_ag += inter * (inter - 1) // 2
            if ghi >= hi:
                break
            j += 1
            g = gb[j + 1] - gb[j]
            same_g += g * (g - 1) // 2
        cover += length * best
        lo = hi
    total = float(n) * (n - 1) / 2
    rand = (total - float(same_a) - float(same_g) + 2 * float(same_ag)) / total if total > 0 \
        else NAN
    return cover / n, rand


def _far(A: List[int], B: List[int]) -> int:
    """The largest distance from a point of A to its nearest of B, both
    sorted and B not empty, in one merge."""
    worst = 0
    i = 0
    k = len(B)
    for a in A:
        while i < k and B[i] < a:
            i += 1
        if i == k:
            d = a - B[k - 1]
        elif i == 0:
            d = B[0] - a
        else:
            d = B[i] - a
            e = a - B[i - 1]
            if e < d:
                d = e
        if d > worst:
            worst = d
    return worst


def _hausdorff(T: List[int], X: List[int]) -> float:
    if not T or not X:
        return NAN
    return float(max(_far(T, X), _far(X, T)))


def _mean(values: List[float]) -> float:
    s, k = 0.0, 0
    for v in values:
        if not math.isnan(v):
            s += v
            k += 1
    return s / k if k else NAN


def _one(sets: List[List[int]], X: List[int], n: int, margin: int,
         start: bool) -> Dict[str, float]:
    return dict(zip(SCORES, _scores(sets, X, n, margin, start)))


def _scores(sets: List[List[int]], X: List[int], n: int, margin: int, start: bool) -> Any:
    """The scores in the order of SCORES."""
    s = 1 if start else 0
    if len(sets) == 1:
        # One annotator: its scores as they stand (the mean of one value is
        # that value: x / 1 is x, NaN stays NaN).
        T = sets[0]
        m = _matched(T, X, margin)
        precision = (m + s) / (len(X) + s) if len(X) + s > 0 else NAN
        recall = (m + s) / (len(T) + s) if len(T) + s > 0 else NAN
        cover, rand = _segment_scores(T, X, n)
        haus = float(max(_far(T, X), _far(X, T))) if T and X else NAN
    else:
        precision, recall, cover, haus, rand = _several(sets, X, n, margin, s)
    if math.isnan(precision) or math.isnan(recall):
        f1 = NAN
    elif precision + recall > 0:
        f1 = 2 * precision * recall / (precision + recall)
    else:
        f1 = 0.0
    return precision, recall, f1, cover, haus, rand


def _several(sets: List[List[int]], X: List[int], n: int, margin: int, s: int) -> Any:
    union = sorted(set().union(*sets))
    mu = _matched(union, X, margin)
    precision = (mu + s) / (len(X) + s) if len(X) + s > 0 else NAN
    recalls, covers, hauss, rands = [], [], [], []
    for T in sets:
        m = mu if len(sets) == 1 else _matched(T, X, margin)
        recalls.append((m + s) / (len(T) + s) if len(T) + s > 0 else NAN)
        c, r = _segment_scores(T, X, n)
        covers.append(c)
        rands.append(r)
        hauss.append(_hausdorff(T, X))
    return precision, _mean(recalls), _mean(covers), _mean(hauss), _mean(rands)


def margin_scores(breaks: Any, guesses: Any, last_base: Any, margin: int = 5,
                  start: bool = True, model: Union[str, Sequence[str]] = "model",
                  missing: str = "warning") -> Any:
    """F1 with a margin, covering, Hausdorff distance and Rand index.

    The scores that change-point benchmarks publish, for putting beside
    seamloss's error; see the module's docstring for their definitions.

    Parameters
    ----------
    breaks : list of positions, list of lists, or pandas.DataFrame
        One sequence: its breaks, or a list of each annotator's breaks. A
        data set: a DataFrame with columns ``sequence``, ``position`` and
        optionally ``annotator`` (a row with a missing position declares an
        annotator who marked no break), as ``score_many()`` takes it.
    guesses : list of positions, or pandas.DataFrame
        One sequence: the guessed positions. A data set: a DataFrame with
        columns ``sequence``, ``position`` and the ``model`` column(s).
    last_base : int, pandas.DataFrame or dict
        One sequence: its last base. A data set: a DataFrame (``sequence``,
        ``last_base``, optionally ``first_base``) or a mapping of last
        bases by sequence.
    margin : int
        The largest distance, in bases, at which a guess detects a break.
    start : bool
        Whether the start of a sequence counts as a change point of every
        set for the F1, as the benchmark counts it.
    model : str or list of str
        The model column(s) of a data set's ``guesses``.
    missing : {"warning", "error", "no_guesses", "drop"}
        A data set's (sequence, model) pairs without rows, as in
        ``score_many()``.

    Returns
    -------
    dict or pandas.DataFrame
        One sequence: a dict of ``precision``, ``recall``, ``f1``,
        ``covering``, ``hausdorff`` and ``rand_index`` (NaN where
        undefined). A data set: a DataFrame with one row per sequence and
        model (sequences in the order of ``last_base``, models sorted), as
        R's ``marginScores()``: ``sequence``, the model columns,
        ``n_annotators``, ``n_guesses``, the scores and ``missing``.

    Raises
    ------
    ArgumentValueError
        A margin that is not a whole number of 0 or more, positions out of
        range or given twice, an annotator missing, a scored sequence
        without annotators.
    ArgumentTypeError
        Arguments of the wrong kind.

    Examples
    --------
    >>> margin_scores([119, 203, 213], [171, 248], 300)["f1"]
    0.28571428571428575
    >>> margin_scores([[40, 70], []], [38, 90], 100)["recall"]
    0.8333333333333333
    """
    margin = _margin(margin)
    if not isinstance(start, (bool, np.bool_)):
        raise ArgumentTypeError("'start' must be True or False", "start")
    try:
        import pandas as pd
    except ImportError:  # pragma: no cover
        pd = None
    if pd is not None and isinstance(breaks, pd.DataFrame):
        return _table(pd, breaks, guesses, last_base, margin, bool(start), model, missing)
    n = _whole(last_base, "'last_base'")
    if n < 1:
        raise ArgumentValueError("'last_base' must be 1 or more, not %d" % n, "last_base")
    b = [] if breaks is None else (breaks.tolist() if hasattr(breaks, "tolist") else list(breaks))
    nested = len(b) > 0 and all(v is None or (hasattr(v, "__len__") and not isinstance(v, str))
                                for v in b)
    sets = [_positions(v, n, "breaks") for v in b] if nested else [_positions(b, n, "breaks")]
    return _one(sets, _positions(guesses, n, "guesses"), n, margin, bool(start))


def _text(v: Any) -> str:
    if isinstance(v, (float, np.floating)) and float(v).is_integer():
        f = float(v)
        return str(int(f)) if abs(f) < 1e15 else repr(f)
    return str(v)


def _plain_column(pd: Any, col: Any) -> bool:
    """Integer or all-string columns: grouped on whole arrays."""
    if not isinstance(col.dtype, np.dtype):
        return False
    kind = col.dtype.kind
    if kind in "iu":
        return True
    return kind == "O" and pd.api.types.infer_dtype(col, skipna=False) == "string"


_BIG = 2 ** 52


def _rows_fast(pd: Any, df: Any, key_cols: List[str], where: Dict[str, int], fb: Any,
               n: Any) -> Any:
    """Positions by (sequence index, key) in the order the pairs first
    appear, sorted and checked on whole columns; None when the columns are
    not plain or any check fails, the rows then diagnosed one by one."""
    col = df["sequence"]
    if not _plain_column(pd, col):
        return None
    codes, uniq = pd.factorize(col)
    if len(codes) and codes.min() < 0:
        return None
    idx = [where.get(_text(v), -1) for v in uniq.tolist()]
    if any(i < 0 for i in idx):
        return None
    sidx = np.asarray(idx, dtype=np.int64)[codes] if len(codes) else np.zeros(0, np.int64)
    combined = sidx
    key_codes, key_values = [], []
    for c in key_cols:
        kcol = df[c]
        if not _plain_column(pd, kcol):
            return None
        kc, ku = pd.factorize(kcol)
        if len(kc) and kc.min() < 0:
            return None
        key_codes.append(kc)
        key_values.append(ku.tolist())
        combined = pd.factorize(combined * len(ku) + kc)[0].astype(np.int64)
    gid = pd.factorize(combined)[0] if len(combined) else np.zeros(0, np.int64)
    pcol = df["position"]
    kind = pcol.dtype.kind if isinstance(pcol.dtype, np.dtype) else "O"
    if kind in "iu":
        vals = pcol.to_numpy()
        if len(vals) and (vals.max() >= _BIG or (kind == "i" and vals.min() <= -_BIG)):
            return None
        vals = vals.astype(np.int64)
        valid = None
    elif kind == "f":
        vals = pcol.to_numpy()
        valid = ~np.isnan(vals)
        vals = vals[valid]
        if not (np.abs(vals) < _BIG).all() or not (vals == np.floor(vals)).all():
            return None
        vals = vals.astype(np.int64)
    else:
        return None
    gv = gid if valid is None else gid[valid]
    sv = sidx if valid is None else sidx[valid]
    p = vals - fb[sv] + 1
    if not ((p >= 1) & (p < n[sv])).all():
        return None
    order = np.lexsort((p, gv))
    ps, gs = p[order], gv[order]
    if ((ps[1:] == ps[:-1]) & (gs[1:] == gs[:-1])).any():
        return None
    n_groups = int(gid.max()) + 1 if len(gid) else 0
    first = np.unique(gid, return_index=True)[1]
    ends = np.cumsum(np.bincount(gs, minlength=n_groups)).tolist()
    pl = ps.tolist()
    first_k = [[vals_k[i] for i in kc[first].tolist()]
               for kc, vals_k in zip(key_codes, key_values)]
    keys = list(zip(*first_k)) if first_k else [()] * n_groups
    return dict(zip(zip(sidx[first].tolist(), keys),
                    [pl[lo:hi] for lo, hi in zip([0] + ends[:-1], ends)]))


def _table(pd: Any, breaks: Any, guesses: Any, last_base: Any, margin: int, start: bool,
           model: Any, missing: str) -> Any:
    models = [model] if isinstance(model, str) else list(model)
    if missing not in ("warning", "error", "no_guesses", "drop"):
        raise ArgumentValueError("'missing' must be one of \"warning\", \"error\", "
                                 "\"no_guesses\", \"drop\"", "missing")
    if not isinstance(guesses, pd.DataFrame):
        raise ArgumentTypeError("'guesses' must be a DataFrame when 'breaks' is one", "guesses")
    for df, arg, cols in ((breaks, "breaks", ["sequence", "position"]),
                          (guesses, "guesses", ["sequence", "position"] + models)):
        miss = [c for c in cols if c not in df.columns]
        if miss:
            raise ArgumentTypeError("'%s' must have the columns %s; missing: %s" % (
                arg, ", ".join("'%s'" % c for c in cols), ", ".join("'%s'" % c for c in miss)),
                arg)
    if isinstance(last_base, pd.DataFrame):
        seq = [_text(v) for v in last_base["sequence"]]
        lb = [_whole(v, "'last_base'") for v in last_base["last_base"]]
        fb = [_whole(v, "'first_base'") for v in last_base["first_base"]] \
            if "first_base" in last_base.columns else [1] * len(seq)
        seq_values = list(last_base["sequence"])
    else:
        seq_values = list(dict(last_base).keys())
        seq = [_text(v) for v in seq_values]
        lb = [_whole(v, "'last_base'") for v in dict(last_base).values()]
        fb = [1] * len(seq)
    where = {s: i for i, s in enumerate(seq)}
    n = [lb[i] - fb[i] + 1 for i in range(len(seq))]

    def rows_of(df, arg, key_cols):
        out = {}
        for r, row in enumerate(df.itertuples(index=False)):
            row = row._asdict() if hasattr(row, "_asdict") else dict(zip(df.columns, row))
            s = _text(row["sequence"])
            if s not in where:
                raise ArgumentValueError("'%s' has sequence '%s' (row %d), which has no last "
                                         "base in 'last_base'" % (arg, s, r), arg)
            key = tuple(row[c] for c in key_cols)
            if any(k is None or (isinstance(k, float) and math.isnan(k)) for k in key):
                raise ArgumentValueError("'%s' column '%s' is missing in row %d: name the "
                                         "annotator of every row" % (arg, key_cols[0], r), arg)
            p = row["position"]
            lst = out.setdefault((where[s], key), [])
            if p is None or p is pd.NA or (isinstance(p, float) and math.isnan(p)):
                continue
            lst.append(_whole(p, "'%s' column 'position'" % arg) - fb[where[s]] + 1)
        return out
    named = "annotator" in breaks.columns
    bkeys = ["annotator"] if named else []
    bt: Any = None
    gt: Any = None
    if max([abs(v) for v in lb + fb] + [0]) < _BIG:
        fb_a, n_a = np.asarray(fb, dtype=np.int64), np.asarray(n, dtype=np.int64)
        bt = _rows_fast(pd, breaks, bkeys, where, fb_a, n_a)
        if bt is not None:
            gt = _rows_fast(pd, guesses, models, where, fb_a, n_a)
    checked = gt is not None
    if not checked:
        bt = rows_of(breaks, "breaks", bkeys)
        gt = rows_of(guesses, "guesses", models)
    by_seq: Dict[int, List[List[int]]] = {}
    # Each sequence's annotators in the order they first appear for it.
    for (s, key), pos in bt.items():
        by_seq.setdefault(s, []).append(pos if checked else _positions(pos, n[s], "breaks"))
    mods = sorted({k for (_, k) in gt})
    pairs = []
    lost = []
    for s in range(len(seq)):
        for k in mods:
            if (s, k) in gt:
                pairs.append((s, k, False))
            elif missing != "drop":
                lost.append((seq[s], k))
                pairs.append((s, k, True))
    if lost and missing == "error":
        raise ArgumentValueError("%d (sequence, model) pairs have no row in 'guesses'" % len(lost),
                                 "guesses")
    if lost and missing == "warning":
        warnings.warn(MissingModelsWarning(
            "%d (sequence, model) pairs have no row in 'guesses': scored as having no guesses"
            % len(lost), pairs=lost), stacklevel=3)
    cols = ["sequence"] + models + ["n_annotators", "n_guesses"] + list(SCORES) + ["missing"]
    if not pairs:
        return pd.DataFrame([], columns=cols)
    data: List[List[Any]] = [[] for _ in cols]
    nm = len(models)
    model_cols = data[1:1 + nm]
    score_cols = data[3 + nm:-1]
    seq_col, ann_col, ng_col, miss_col = data[0], data[1 + nm], data[2 + nm], data[-1]
    no_sets: List[List[int]] = [] if named else [[]]
    for s, k, lost_pair in pairs:
        sets = by_seq.get(s, no_sets)
        if not sets:
            raise ArgumentValueError("'breaks' has no row for sequence '%s', which is scored: with "
                                     "an 'annotator' column every sequence needs the rows of its "
                                     "annotators" % seq[s], "breaks")
        X = gt.get((s, k), [])
        if not checked:
            X = _positions(X, n[s], "guesses")
        seq_col.append(seq_values[s])
        for c, v in zip(model_cols, k):
            c.append(v)
        ann_col.append(len(sets))
        ng_col.append(len(X))
        for c, v in zip(score_cols, _scores(sets, X, n[s], margin, start)):
            c.append(v)
        miss_col.append(lost_pair)
    if len(set(cols)) < len(cols):
        # Names given twice: row dicts keep the last value of each name.
        return pd.DataFrame([dict(zip(cols, r)) for r in zip(*data)], columns=cols)
    return pd.DataFrame(dict(zip(cols, data)), columns=cols)
