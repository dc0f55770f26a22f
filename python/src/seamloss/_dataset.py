"""score_many(): every model of every sequence of a data set, from long
tables, with the columns and values of the R package's seamLossDataset()."""
import math
import warnings
from typing import NamedTuple

import numpy as np

from . import _core
from ._errors import (ArgumentTypeError, ArgumentValueError, MissingModelsWarning,
                      PositionError)
from ._scoring import _pandas

SCORE_COLUMNS = ("n_breaks", "n_guesses", "false_positive", "false_negative", "imprecision",
                 "guess_unidentified", "total")
MISSING_CHOICES = ("warning", "error", "no_guesses", "drop")
_INT32_MAX = 2147483647


class DatasetScores(NamedTuple):
    """The result of score_many(): two pandas DataFrames.

    ``by_sequence``: one row per scored (sequence, model) pair, sequence by
    sequence in the order of ``last_base``, and within a sequence the models
    sorted by the model columns. Columns: ``sequence``, the model columns,
    ``n_breaks``, ``n_guesses``, ``false_positive``, ``false_negative``,
    ``imprecision``, ``guess_unidentified``, ``total``, and ``missing``
    (True where the pair had no row in the guesses and was scored as having
    none).

    ``by_model``: one row per model: the model columns, ``n_sequences``,
    ``n_missing`` and the score columns summed over the sequences.
    """
    by_sequence: object
    by_model: object

    def best(self):
        """The row of by_model with the least total error (the first of a tie)."""
        bm = self.by_model
        return bm.iloc[int(np.argmin(bm["total"].to_numpy()))] if len(bm) else None


def _error(message, argument, cls=ArgumentValueError):
    return cls(message, argument)


def _id_text(values):
    """Ids and labels as text that tells every value apart: whole numbers in
    full (100000, not 1e+05), other floats by their shortest exact form, -0
    as 0; anything else as str() writes it."""
    out = []
    for v in values:
        if isinstance(v, (float, np.floating)):
            v = float(v) + 0.0
            if math.isfinite(v) and v == math.trunc(v) and abs(v) < 2.0 ** 53:
                out.append("%.0f" % v)
            else:
                out.append(repr(v))
        elif isinstance(v, (bool, np.bool_)):
            out.append(str(bool(v)))
        elif isinstance(v, (int, np.integer)):
            out.append(str(int(v)))
        else:
            out.append(str(v))
    return out


def _keys(pd, column, what):
    """The text key of every row of an id column, and the column as values."""
    values = column.to_numpy(dtype=object) if hasattr(column, "to_numpy") else np.asarray(
        column, dtype=object)
    isna = pd.isna(values)
    if isna.any():
        raise _error("%s column 'sequence' has a missing value in row %d" % (
            what, int(np.flatnonzero(isna)[0])), what.strip("'"))
    codes, uniques = pd.factorize(values)
    text = np.array(_id_text(uniques), dtype=object)
    return text[codes] if len(codes) else np.array([], dtype=object)


def _need_columns(df, arg, columns):
    missing = [c for c in columns if c not in df.columns]
    if missing:
        raise ArgumentTypeError("'%s' must have the column%s %s; missing: %s" % (
            arg, "s" if len(columns) > 1 else "", ", ".join("'%s'" % c for c in columns),
            ", ".join("'%s'" % c for c in missing)), arg)


def _whole_numbers(pd, column, what, argument):
    """A column of positions as float64 (NaN where missing, when allowed),
    every other value a whole number within 32 bits."""
    s = column
    if s.dtype == bool or str(s.dtype) == "boolean":
        raise ArgumentTypeError("%s must hold whole numbers, not booleans" % what, argument)
    if s.dtype == object:
        values = s.to_numpy(dtype=object)
        na = pd.isna(values)
        for i, v in enumerate(values):
            if not na[i] and (isinstance(v, (bool, np.bool_)) or not isinstance(
                    v, (int, float, np.integer, np.floating))):
                raise ArgumentTypeError("%s must hold whole numbers, not %s (row %d is %r)" % (
                    what, type(v).__name__, i, v), argument)
        x = np.array([np.nan if na[i] else float(v) for i, v in enumerate(values)],
                     dtype=np.float64)
    elif pd.api.types.is_integer_dtype(s.dtype) or pd.api.types.is_float_dtype(s.dtype):
        if pd.api.types.is_integer_dtype(s.dtype) and not pd.api.types.is_extension_array_dtype(s.dtype):
            xi = s.to_numpy()
            big = (xi > _INT32_MAX) | (xi < -_INT32_MAX - 1)
            if big.any():
                i = int(np.flatnonzero(big)[0])
                raise ArgumentValueError("%s must hold whole numbers within the 32-bit range, not "
                                         "%d (row %d)" % (what, int(xi[i]), i), argument)
            x = xi.astype(np.float64)
        else:
            x = s.to_numpy(dtype=np.float64, na_value=np.nan)
    else:
        raise ArgumentTypeError("%s must hold whole numbers, not values of dtype %s" % (
            what, s.dtype), argument)
    na = np.isnan(x)
    ok = ~na
    bad = ok & (~np.isfinite(x) | (x != np.trunc(x)) | (x < -_INT32_MAX - 1) | (x > _INT32_MAX))
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ArgumentValueError("%s must hold whole numbers within the 32-bit range, not %r "
                                 "(row %d)" % (what, float(x[i]), i), argument)
    return x, na


def _last_base_table(pd, last_base):
    if isinstance(last_base, pd.DataFrame):
        _need_columns(last_base, "last_base", ["sequence", "last_base"])
        sequence = last_base["sequence"]
        lb = last_base["last_base"]
        what = "'last_base' column 'last_base'"
    elif isinstance(last_base, (dict, pd.Series)):
        s = pd.Series(last_base) if isinstance(last_base, dict) else last_base
        sequence = pd.Series(s.index.to_numpy(dtype=object), dtype=object)
        lb = pd.Series(s.to_numpy())
        what = "'last_base'"
    else:
        raise ArgumentTypeError(
            "'last_base' must be a DataFrame with columns 'sequence' and 'last_base', or a dict "
            "or Series of last bases keyed by sequence, not %s" % type(last_base).__name__,
            "last_base")
    key = _keys(pd, pd.Series(sequence), "'last_base'")
    lbv, na = _whole_numbers(pd, pd.Series(lb).reset_index(drop=True), what, "last_base")
    bad = na | (lbv < 1)
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ArgumentValueError("'last_base' of sequence '%s' must be a whole number of 1 or "
                                 "more, not %s" % (key[i], lbv[i]), "last_base")
    seen = {}
    for i, k in enumerate(key):
        if k in seen:
            raise ArgumentValueError("'last_base' lists sequence '%s' more than once (rows %d "
                                     "and %d)" % (k, seen[k], i), "last_base")
        seen[k] = i
    values = pd.Series(sequence).to_numpy(dtype=object)
    if isinstance(pd.Series(sequence).dtype, pd.CategoricalDtype):
        values = np.array([str(v) for v in values], dtype=object)
    return {"sequence": values, "key": key, "index": seen, "last_base": lbv.astype(np.int32),
            "n": len(key)}


def _model_label(model, values):
    text = _id_text(values)
    if len(model) == 1:
        return "model '%s'" % text[0]
    return "model (%s)" % ", ".join("%s = '%s'" % (m, t) for m, t in zip(model, text))


def _checked_positions(pd, df, arg, seqs, model_index, model_label, n_mod):
    """The positions of a long table checked as the scoring would check them,
    with the table, row, sequence and model named; returns them sorted by
    group (sequence, or pair) and position, with their groups, and the group
    of every row (NA positions included)."""
    key = _keys(pd, df["sequence"], "'%s'" % arg)
    lookup = seqs["index"]
    codes, uniques = pd.factorize(key)
    s = np.array([lookup.get(k, -1) for k in uniques], dtype=np.int64)[codes] if len(key) \
        else np.zeros(0, dtype=np.int64)

    def where(i):
        w = "sequence '%s'" % key[i]
        if model_index is not None:
            w += ", " + model_label(model_index[i])
        return w

    unknown = np.flatnonzero(s < 0)
    if len(unknown):
        i = int(unknown[0])
        raise ArgumentValueError("'%s' has %s for %s (row %d), which has no last base in "
                                 "'last_base'" % (arg, arg, where(i), i), arg)
    pos, na = _whole_numbers(pd, df["position"].reset_index(drop=True),
                             "'%s' column 'position'" % arg, arg)
    if model_index is None and na.any():
        i = int(np.flatnonzero(na)[0])
        raise ArgumentValueError("'%s' has position NA for %s (row %d)" % (arg, where(i), i), arg)
    lb = seqs["last_base"][s].astype(np.float64) if len(s) else np.zeros(0)
    status = (3, 4) if model_index is None else (1, 2)
    bad = np.flatnonzero(~na & ((pos < 1) | (pos >= lb)))
    if len(bad):
        i = int(bad[0])
        raise PositionError(
            "'%s' has position %d for %s (row %d), outside 1 to %d (last_base %d)" % (
                arg, pos[i], where(i), i, lb[i] - 1, lb[i]), arg, status[0], i, int(pos[i]),
            key[i], None if model_index is None else model_label(model_index[i]))
    group = s if model_index is None else s * n_mod + model_index
    keep = np.flatnonzero(~na)
    p = pos[keep].astype(np.int32)
    o = np.lexsort((p, group[keep]))  # stable: by group, then position, then row
    gk = group[keep][o]
    pk = p[o]
    rows = keep[o]
    same = np.flatnonzero((gk[1:] == gk[:-1]) & (pk[1:] == pk[:-1]))
    if len(same):
        at = int(np.argmin(rows[same + 1]))
        i = int(rows[same[at] + 1])
        earlier = int(rows[same[at]])
        raise PositionError(
            "'%s' has position %d twice for %s (rows %d and %d)" % (
                arg, pos[i], where(i), earlier, i), arg, status[1], (earlier, i), int(pos[i]),
            key[i], None if model_index is None else model_label(model_index[i]))
    return pk, gk, group


def _starts(groups, n):
    """Where each of n groups starts in a list sorted by group, and its end."""
    return np.searchsorted(groups, np.arange(n + 1)).astype(np.int64)


def score_many(breaks, guesses, last_base, model="model", missing="warning"):
    """Every model of every sequence of a data set, from long tables.

    Parameters
    ----------
    breaks : pandas.DataFrame
        The true breaks: columns ``sequence`` and ``position``, one row per
        break. A sequence without breaks has no rows.
    guesses : pandas.DataFrame
        The guesses: columns ``sequence``, ``position`` and the model
        column(s), one row per guessed break. A row whose position is missing
        (NaN, None, pandas.NA) adds no guess: it declares a model for a
        sequence, which is how a model without guesses enters the table
        (``guesses_table()`` writes such rows).
    last_base : pandas.DataFrame, dict or pandas.Series
        The last base of every sequence: a DataFrame with columns
        ``sequence`` and ``last_base``, or a mapping from sequence to last
        base. It lists the sequences of the data set, each once; every
        sequence of the other tables must be in it.
    model : str or list of str
        The column(s) of ``guesses`` that identify a model (say a method and
        its parameter).
    missing : {"warning", "error", "no_guesses", "drop"}
        What to do with a (sequence, model) pair that has no row at all in
        ``guesses`` (a method that failed there): score it as having no
        guesses with a ``MissingModelsWarning``, stop, score it so quietly,
        or leave it out (the model is summed over the sequences that have
        rows for it).

    Returns
    -------
    DatasetScores
        ``by_sequence`` and ``by_model``, pandas DataFrames with the columns
        and values of the R package's ``seamLossDataset()`` (names with
        underscores for R's dots): every ``total`` is ``seam_loss()`` of that
        scoring to the last bit, ``imprecision`` the sum as R's ``sum()``
        adds it, and ``by_model`` the sums of ``by_sequence`` taken in its
        row order.

    Sequences are matched by their text (so ints, whole floats and strings
    can be mixed across tables: 100000 meets "100000"); models are told apart
    by their exact values and sorted by them. Rows in messages and in
    ``PositionError.index`` are 0-based positions in the table (as ``.iloc``
    counts). Positions follow the convention of ``seam_loss()``. Needs
    pandas; without it the call says so.
    """
    pd = _pandas("score_many()")
    if missing not in MISSING_CHOICES:
        raise ArgumentValueError("'missing' must be one of %s, not %r" % (
            ", ".join('"%s"' % c for c in MISSING_CHOICES), missing), "missing")
    model = [model] if isinstance(model, str) else list(model) if isinstance(
        model, (list, tuple)) else None
    if not model or not all(isinstance(m, str) for m in model) or len(set(model)) != len(model):
        raise ArgumentTypeError("'model' must name one or more distinct columns of 'guesses'",
                                "model")
    clash = [m for m in model if m in ("sequence", "position", "n_sequences", "n_missing",
                                       "missing") + SCORE_COLUMNS]
    if clash:
        raise ArgumentValueError("'model' cannot use the column name %s, which the result uses"
                                 % ", ".join("'%s'" % c for c in clash), "model")
    seqs = _last_base_table(pd, last_base)
    for arg, df in (("breaks", breaks), ("guesses", guesses)):
        if not isinstance(df, pd.DataFrame):
            raise ArgumentTypeError("'%s' must be a pandas DataFrame, not %s" % (
                arg, "None" if df is None else type(df).__name__), arg)
    _need_columns(breaks, "breaks", ["sequence", "position"])
    _need_columns(guesses, "guesses", ["sequence", "position"] + model)

    # Models: the distinct combinations of the model columns, by exact
    # value, sorted by them.
    n_rows = len(guesses)
    codes = np.zeros((n_rows, len(model)), dtype=np.int64)
    uniques = []
    for c, m in enumerate(model):
        col = guesses[m]
        if col.isna().any():
            raise ArgumentValueError("'guesses' column '%s' has a missing value in row %d" % (
                m, int(np.flatnonzero(col.isna().to_numpy())[0])), "guesses")
        try:
            cc, uu = pd.factorize(col, sort=True)
        except TypeError:
            raise ArgumentTypeError("'guesses' column '%s' mixes values that cannot be sorted "
                                    "against each other" % m, "guesses") from None
        codes[:, c] = cc
        uniques.append(uu)
    if n_rows:
        combos, model_index = np.unique(codes, axis=0, return_inverse=True)
        model_index = model_index.reshape(-1).astype(np.int64)
    else:
        combos, model_index = np.zeros((0, len(model)), dtype=np.int64), np.zeros(0, np.int64)
    n_mod = len(combos)
    model_values = {m: uniques[c].take(combos[:, c]) if n_mod else guesses[m].iloc[:0].to_numpy()
                    for c, m in enumerate(model)}

    def model_label(k):
        return _model_label(model, [model_values[m][k] for m in model])

    n_seq = seqs["n"]
    if n_seq * n_mod > _INT32_MAX:
        raise ArgumentValueError(
            "%d sequences and %d models make %d (sequence, model) pairs, more than the %d that "
            "one call scores; score the data set in parts" % (
                n_seq, n_mod, n_seq * n_mod, _INT32_MAX), "guesses")

    b_pos, b_group, _ = _checked_positions(pd, breaks, "breaks", seqs, None, None, 1)
    g_pos, g_group, g_all = _checked_positions(pd, guesses, "guesses", seqs, model_index,
                                               model_label, n_mod)

    n_pairs = n_seq * n_mod
    pair_missing = np.bincount(g_all, minlength=n_pairs)[:n_pairs] == 0
    pair_model = np.tile(np.arange(n_mod), n_seq)
    if pair_missing.any():
        which = np.flatnonzero(pair_missing)
        shown = ["sequence '%s', %s" % (seqs["key"][p // n_mod], model_label(p % n_mod))
                 for p in which[:3]]
        more = "; and %d more" % (len(which) - 3) if len(which) > 3 else ""
        one = len(which) == 1
        what = "%d (sequence, model) pair%s %s no row in 'guesses' (%s%s)" % (
            len(which), "" if one else "s", "has" if one else "have", "; ".join(shown), more)
        advice = "declare a model without guesses by a row whose position is missing (NaN)"
        if missing == "error":
            raise ArgumentValueError('%s; %s, or set missing="drop" or "no_guesses"' % (
                what, advice), "guesses")
        if missing == "warning":
            pairs = pd.DataFrame({"sequence": seqs["sequence"][which // n_mod],
                                  **{m: model_values[m][pair_model[which]] for m in model}})
            warnings.warn(MissingModelsWarning(
                '%s: scored as having no guesses; %s, or set missing="drop" to leave such '
                'pairs out or "no_guesses" to score them quietly' % (what, advice), pairs),
                stacklevel=2)

    scored = np.flatnonzero(~pair_missing) if missing == "drop" else np.arange(n_pairs)
    sc_seq = (scored // max(n_mod, 1)).astype(np.int32)
    sc_model = pair_model[scored] if n_pairs else np.zeros(0, np.int64)
    # Scoring r owns the guesses of its pair; guesses of dropped pairs do not
    # exist (those pairs have no rows).
    sc_of_group = np.full(n_pairs, -1, dtype=np.int64)
    sc_of_group[scored] = np.arange(len(scored))
    g_sc = sc_of_group[g_group] if len(g_group) else np.zeros(0, np.int64)
    fp, fn, im, gu, total = _core.score_batch(
        np.ascontiguousarray(b_pos, dtype=np.int32), _starts(b_group, n_seq),
        np.ascontiguousarray(g_pos, dtype=np.int32), _starts(g_sc, len(scored)),
        np.ascontiguousarray(sc_seq), np.ascontiguousarray(seqs["last_base"]))
    n_breaks = np.diff(_starts(b_group, n_seq))[sc_seq].astype(np.int32)
    n_guesses = np.diff(_starts(g_sc, len(scored))).astype(np.int32)
    scores = {"n_breaks": n_breaks, "n_guesses": n_guesses, "false_positive": fp,
              "false_negative": fn, "imprecision": im, "guess_unidentified": gu, "total": total}

    by_sequence = pd.DataFrame({"sequence": seqs["sequence"][sc_seq],
                                **{m: _values(pd, model_values[m], sc_model) for m in model},
                                **scores, "missing": pair_missing[scored]})
    # Sums in the row order of by_sequence, one addition at a time.
    sums = {}
    for col in SCORE_COLUMNS:
        v = scores[col]
        acc = np.zeros(n_mod, dtype=np.int64 if v.dtype.kind == "i" else np.float64)
        np.add.at(acc, sc_model, v)
        sums[col] = acc.astype(np.int32) if v.dtype.kind == "i" else acc
    by_model = pd.DataFrame({**{m: _values(pd, model_values[m], np.arange(n_mod)) for m in model},
                             "n_sequences": np.bincount(sc_model, minlength=n_mod).astype(np.int32),
                             "n_missing": np.bincount(pair_model[pair_missing],
                                                      minlength=n_mod).astype(np.int32),
                             **sums})
    return DatasetScores(by_sequence, by_model)


def _values(pd, values, at):
    """values[at], keeping the dtype the model column had (a categorical
    stays categorical)."""
    if isinstance(values, (pd.Categorical, pd.Index, pd.api.extensions.ExtensionArray)):
        return values.take(at)
    return np.asarray(values).take(at)
