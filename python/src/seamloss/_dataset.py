"""score_many(): every model of every sequence of a data set, from long
tables, with the columns and values of the R package's seamLossDataset()."""
import math
import numbers
import warnings
from typing import TYPE_CHECKING, Any, Dict, List, Mapping, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _core
from ._errors import (ArgumentTypeError, ArgumentValueError, MissingColumnError,
                      MissingModelsWarning, PositionError)
from ._scoring import _pandas

if TYPE_CHECKING:  # pragma: no cover
    import pandas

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

    ``by_annotator``: with an annotator column in the breaks, one row per
    scored (sequence, model) and annotator of the sequence: the sequence,
    the model columns, the annotator column, the score columns against that
    annotator's breaks alone, and ``missing``; then every score column of
    ``by_sequence`` is the mean over the sequence's annotators, and
    ``by_model`` sums those means. None without the column.
    """
    by_sequence: "pandas.DataFrame"
    by_model: "pandas.DataFrame"
    by_annotator: "Optional[pandas.DataFrame]" = None

    def best(self) -> "Optional[pandas.Series]":
        """The row of by_model with the least total error (the first of a
        tie), or None when no model was scored."""
        bm = self.by_model
        return bm.iloc[int(np.argmin(bm["total"].to_numpy()))] if len(bm) else None


def _error(message: str, argument: str, cls: type = ArgumentValueError) -> Exception:
    return cls(message, argument)


def _number_text(v: float) -> str:
    """A value as messages show it: NA for a missing one, whole numbers
    without a decimal point."""
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "NA"
    if isinstance(v, float) and v == math.trunc(v) and abs(v) < 2.0 ** 53:
        return "%d" % v
    return str(v)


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


def _hashable(v: Any) -> bool:
    try:
        hash(v)
    except TypeError:
        return False
    return True


def _factorize_ids(pd: Any, values: Any, what: str, name: str,
                   row_of: Optional[np.ndarray] = None) -> Any:
    """pandas.factorize() of an id column, whose cells must be single values:
    a list or other unhashable cell is refused with its row named."""
    try:
        return pd.factorize(values)
    except TypeError:
        cells = values.to_numpy(dtype=object) if hasattr(values, "to_numpy") else values
        i = next((i for i, v in enumerate(cells) if not _hashable(v)), None)
        if i is None:   # not a fault of the cells
            raise
        raise ArgumentTypeError("%s column '%s' must hold one id (a number or text) per row, "
                                "not a %s (row %d)" % (
                                    what, name, type(cells[i]).__name__,
                                    i if row_of is None else int(row_of[i])),
                                what.strip("'")) from None


def _keys(pd: Any, column: Any, what: str, name: str = "sequence") -> np.ndarray:
    """The text key of every row of an id column."""
    values = column.to_numpy(dtype=object) if hasattr(column, "to_numpy") else np.asarray(
        column, dtype=object)
    isna = pd.isna(values)
    if isna.any():
        raise _error("%s column '%s' has a missing value in row %d" % (
            what, name, int(np.flatnonzero(isna)[0])), what.strip("'"))
    codes, uniques = _factorize_ids(pd, values, what, name)
    text = np.array(_id_text(uniques), dtype=object)
    return text[codes] if len(codes) else np.array([], dtype=object)


def _need_columns(df: Any, arg: str, columns: Sequence[str]) -> None:
    """Every column present, each once (a column named twice would be read
    as a table, not a column)."""
    missing = [c for c in columns if c not in df.columns]
    if missing:
        raise MissingColumnError("'%s' must have the column%s %s; missing: %s" % (
            arg, "s" if len(columns) > 1 else "", ", ".join("'%s'" % c for c in columns),
            ", ".join("'%s'" % c for c in missing)), arg, tuple(missing))
    for c in columns:
        if int((df.columns == c).sum()) > 1:
            raise ArgumentValueError("'%s' has %d columns named '%s'; give each column once "
                                     "(rename or drop the others)" % (
                                         arg, int((df.columns == c).sum()), c), arg)


def _whole_numbers(pd: Any, column: Any, what: str, argument: str) -> Any:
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
        raise ArgumentValueError("%s must hold whole numbers within the 32-bit range, not %s "
                                 "(row %d)" % (what, _number_text(float(x[i])), i), argument)
    return x, na


_FIRST_BASE_NAMES = ("first_base", "first.base")


def _first_bases(pd: Any, table: Any, key: np.ndarray, lbv: np.ndarray) -> np.ndarray:
    """The first base of every sequence of a last-base DataFrame (1 where it
    has no such column), checked as R checks it: a whole number from 1 to the
    sequence's last base."""
    n = len(key)
    if not isinstance(table, pd.DataFrame):
        return np.ones(n, dtype=np.int64)
    names = [c for c in _FIRST_BASE_NAMES if c in table.columns]
    if not names:
        return np.ones(n, dtype=np.int64)
    if len(names) > 1:
        raise ArgumentValueError("'last_base' has both a column 'first_base' and one "
                                 "'first.base'; give one", "last_base")
    _need_columns(table, "last_base", names)
    what = "'last_base' column '%s'" % names[0]
    fb, na = _whole_numbers(pd, table[names[0]].reset_index(drop=True), what, "last_base")
    bad = na | (fb < 1) | (fb > lbv)
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ArgumentValueError(
            "%s of sequence '%s' must be a whole number from 1 to its last base %d, not %s; it "
            "is the first base of the sequence (1 when the column is absent)" % (
                what, key[i], lbv[i], _number_text(float(fb[i]))), "last_base")
    return fb.astype(np.int64)


def _is_whole_number(x: Any) -> bool:
    return (isinstance(x, numbers.Number) and not isinstance(x, (bool, np.bool_))) or (
        isinstance(x, np.ndarray) and x.ndim == 0)


def _last_base_table(pd: Any, last_base: Any, seq_col: str, found: Any) -> Dict[str, Any]:
    """The sequences of the data set: their values, text keys, last bases
    (shifted to start at 1) and offsets (first base - 1). ``found()`` gives
    the sequences of the other tables, in the order they first appear there,
    and the last base the ruptures lists of each imply; it stands in for a
    single last base or None."""
    if isinstance(last_base, pd.DataFrame):
        _need_columns(last_base, "last_base", [seq_col, "last_base"])
        sequence = last_base[seq_col]
        lb = last_base["last_base"]
        what = "'last_base' column 'last_base'"
    elif isinstance(last_base, (dict, pd.Series)):
        s = pd.Series(last_base, dtype=object) if isinstance(last_base, dict) else last_base
        sequence = pd.Series(s.index.to_numpy(dtype=object), dtype=object)
        lb = pd.Series(s.to_numpy())
        what = "'last_base'"
    elif last_base is None or _is_whole_number(last_base):
        values, implied = found()
        if last_base is None:
            lack = [v for v, n in zip(values, implied) if n is None]
            if lack:
                raise ArgumentTypeError(
                    "'last_base' is None, which only ruptures lists (whose last element is the "
                    "number of samples) can stand in for; sequence '%s' has no ruptures list: "
                    "give the last bases" % _id_text([lack[0]])[0], "last_base")
            lb = pd.Series(np.array(implied, dtype=np.int64))
        else:
            one = _core.last_base(last_base)
            lb = pd.Series(np.full(len(values), one, dtype=np.int64))
        sequence = pd.Series(values, dtype=object)
        what = "'last_base'"
    else:
        raise ArgumentTypeError(
            "'last_base' must be a DataFrame with columns '%s' and 'last_base', a dict or Series "
            "of last bases keyed by sequence, or one last base for every sequence, not %s" % (
                seq_col, type(last_base).__name__), "last_base")
    key = _keys(pd, pd.Series(sequence), "'last_base'", seq_col)
    lbv, na = _whole_numbers(pd, pd.Series(lb).reset_index(drop=True), what, "last_base")
    bad = na | (lbv < 1)
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ArgumentValueError("'last_base' of sequence '%s' must be a whole number of 1 or "
                                 "more, not %s" % (key[i], _number_text(float(lbv[i]))),
                                 "last_base")
    seen: Dict[str, int] = {}
    for i, k in enumerate(key):
        if k in seen:
            raise ArgumentValueError("'last_base' lists sequence '%s' more than once (rows %d "
                                     "and %d)" % (k, seen[k], i), "last_base")
        seen[k] = i
    fb = _first_bases(pd, last_base, key, lbv)
    values = pd.Series(sequence).to_numpy(dtype=object)
    if isinstance(pd.Series(sequence).dtype, pd.CategoricalDtype):
        values = np.array([str(v) for v in values], dtype=object)
    offset = fb - 1
    return {"sequence": values, "key": key, "index": seen, "n": len(key),
            "last_base": (lbv.astype(np.int64) - offset).astype(np.int32),
            "user_last_base": lbv.astype(np.int64), "first_base": fb, "offset": offset,
            "shifted": bool(np.any(offset != 0))}


def _span_text(seqs: Dict[str, Any], s: int) -> str:
    """A sequence's valid positions, as messages give them."""
    fb, lb = int(seqs["first_base"][s]), int(seqs["user_last_base"][s])
    if fb == 1:
        return "1 to %d (last_base %d)" % (lb - 1, lb)
    return "%d to %d (first_base %d, last_base %d)" % (fb, lb - 1, fb, lb)


def _model_label(model: List[str], values: List[Any]) -> str:
    """A model as messages name it: numbers as numbers (pen = 1), other
    values quoted as text (method = 'binseg')."""
    text = [t if isinstance(v, numbers.Number) and not isinstance(v, (bool, np.bool_))
            else "'%s'" % t for v, t in zip(values, _id_text(values))]
    if len(model) == 1:
        return "model %s" % text[0]
    return "model (%s)" % ", ".join("%s = %s" % (m, t) for m, t in zip(model, text))


def _checked_positions(pd: Any, df: Any, arg: str, seqs: Dict[str, Any], model_index: Any,
                       model_label: Any, n_mod: int, seq_col: str, pos_col: str,
                       row_of: Optional[np.ndarray] = None, annotated: bool = False) -> Any:
    """The positions of a long table checked as the scoring would check them,
    with the table, row, sequence and model named; returns them (shifted to
    start at 1) sorted by group (sequence, or pair) and position, with their
    groups, and the group of every row (NA positions included). ``row_of``
    maps the rows of ruptures lists laid out one position a row back to the
    table's rows. ``annotated``: the breaks of several annotators, whose
    codes ``model_index`` holds; a missing position then declares an
    annotator who marked none."""
    rows_of = row_of

    def row(i: int) -> int:
        return int(i) if rows_of is None else int(rows_of[i])
    key = _keys(pd, df[seq_col], "'%s'" % arg, seq_col)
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
                                 "'last_base'" % (arg, arg, where(i), row(i)), arg)
    pos, na = _whole_numbers(pd, df[pos_col].reset_index(drop=True),
                             "'%s' column '%s'" % (arg, pos_col), arg)
    if model_index is None and na.any():
        i = int(np.flatnonzero(na)[0])
        raise ArgumentValueError("'%s' has position NA for %s (row %d)" % (arg, where(i), row(i)),
                                 arg)
    user = pos
    if seqs["shifted"] and len(s):
        pos = pos - seqs["offset"][s].astype(np.float64)
    lb = seqs["last_base"][s].astype(np.float64) if len(s) else np.zeros(0)
    truth = model_index is None or annotated
    status = (3, 4) if truth else (1, 2)
    label = (lambda i: None) if truth else (lambda i: model_label(model_index[i]))
    bad = np.flatnonzero(~na & ((pos < 1) | (pos >= lb)))
    if len(bad):
        i = int(bad[0])
        hint = ""
        if user[i] == seqs["user_last_base"][s[i]]:
            hint = ("; is it a ruptures list's last element, the number of samples? That is no "
                    "break: drop it, or give the ruptures lists themselves as the column's cells")
        raise PositionError(
            "'%s' has position %d for %s (row %d), outside %s%s" % (
                arg, user[i], where(i), row(i), _span_text(seqs, int(s[i])), hint), arg,
            status[0], row(i), int(user[i]), key[i], label(i))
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
                arg, user[i], where(i), row(earlier), row(i)), arg, status[1],
            (row(earlier), row(i)), int(user[i]), key[i], label(i))
    return pk, gk, group


def _is_list_cell(v: Any) -> bool:
    return isinstance(v, (list, tuple, np.ndarray)) and not (
        isinstance(v, np.ndarray) and v.ndim == 0)


def _ruptures_column(pd: Any, df: Any, arg: str, pos_col: str) -> Any:
    """A table whose position column holds ruptures lists (segment ends
    ending with the number of samples), laid out one break a row: the last
    element of each list dropped, a list of one element written as a row
    whose position is missing. Returns the long table (its position column
    float, in samples), each new row's row in the table, and each new row's
    number of samples; or None when the column holds no list."""
    col = df[pos_col]
    if col.dtype != object:
        return None
    cells = col.to_numpy(dtype=object)
    lists = np.array([_is_list_cell(v) for v in cells], dtype=bool)
    if not lists.any():
        return None
    from ._convert import ruptures_ends
    scalar = np.flatnonzero(~lists & ~pd.isna(np.where(lists, 0, cells)))
    if len(scalar):
        raise ArgumentTypeError(
            "'%s' column '%s' mixes ruptures lists (row %d) with single positions (row %d); give "
            "one form: a ruptures list per row, or one position per row" % (
                arg, pos_col, int(np.flatnonzero(lists)[0]), int(scalar[0])), arg)
    rows: List[int] = []
    pos: List[float] = []
    ns: List[float] = []
    for i, v in enumerate(cells):
        if not lists[i]:
            rows.append(i)
            pos.append(np.nan)
            ns.append(np.nan)
            continue
        ends = ruptures_ends(v, "%s[%r][%d]" % (arg, pos_col, i))
        n = float(ends[-1])
        inner = ends[:-1].tolist() or [np.nan]
        rows.extend([i] * len(inner))
        pos.extend(float(b) for b in inner)
        ns.extend([n] * len(inner))
    row_of = np.array(rows, dtype=np.int64)
    long = df.drop(columns=[pos_col]).iloc[row_of].reset_index(drop=True)
    long[pos_col] = np.array(pos, dtype=np.float64)
    return long, row_of, np.array(ns, dtype=np.float64)


def _starts(groups, n):
    """Where each of n groups starts in a list sorted by group, and its end."""
    return np.searchsorted(groups, np.arange(n + 1)).astype(np.int64)


def _found_sequences(pd: Any, tables: Any, seq_col: str) -> Any:
    """For a single last base (or None): the sequences of the tables in the
    order they first appear (breaks first), and the last base the ruptures
    lists of each imply (None where it has none)."""
    values: List[Any] = []
    implied: Dict[str, Any] = {}
    order: Dict[str, int] = {}
    for arg, df, ns in tables:
        key = _keys(pd, df[seq_col], "'%s'" % arg, seq_col)
        vals = df[seq_col].to_numpy(dtype=object)
        for i, k in enumerate(key):
            if k not in order:
                order[k] = len(values)
                values.append(vals[i])
                implied[k] = None
            if ns is not None and not math.isnan(ns[i]):
                n = int(ns[i])
                if implied[k] is None:
                    implied[k] = (n, arg, i)
                elif implied[k][0] != n:
                    raise ArgumentValueError(
                        "the ruptures lists of sequence '%s' end with different numbers of "
                        "samples: %d (%s, row %d) and %d (%s, row %d); the lists of one sequence "
                        "end with its number of samples" % (
                            k, implied[k][0], implied[k][1], implied[k][2], n, arg, i), arg)
    keys = list(order)
    return values, [None if implied[k] is None else implied[k][0] for k in keys]


def _check_list_ends(pd: Any, seqs: Dict[str, Any], arg: str, df: Any, ns: Any, row_of: Any,
                     seq_col: str) -> np.ndarray:
    """The number of samples of each ruptures list is its sequence's number
    of bases (last base - first base + 1); returns each row's offset, to
    turn its samples into positions."""
    key = _keys(pd, df[seq_col], "'%s'" % arg, seq_col)
    idx = np.array([seqs["index"].get(k, -1) for k in key], dtype=np.int64)
    off = np.zeros(len(key), dtype=np.float64)
    known = idx >= 0
    off[known] = seqs["offset"][idx[known]]
    have = known & ~np.isnan(ns)
    want = np.zeros(len(key))
    want[known] = seqs["last_base"][idx[known]]
    bad = np.flatnonzero(have & (ns != want))
    if len(bad):
        i = int(bad[0])
        raise ArgumentValueError(
            "'%s' row %d is a ruptures list of %d samples, but sequence '%s' has %d bases (%s); "
            "a ruptures list ends with its signal's number of samples" % (
                arg, int(row_of[i]), int(ns[i]), key[i], int(want[i]),
                _span_text(seqs, int(idx[i]))), arg)
    return off


def score_many(breaks: "pandas.DataFrame", guesses: "pandas.DataFrame",
               last_base: Union["pandas.DataFrame", Mapping[Any, Any], "pandas.Series", int,
                                None],
               model: Union[str, Sequence[str]] = "model", missing: str = "warning", *,
               sequence: str = "sequence", position: str = "position",
               annotator: str = "annotator") -> DatasetScores:
    """Every model of every sequence of a data set, from long tables.

    Parameters
    ----------
    breaks : pandas.DataFrame
        The true breaks: columns ``sequence`` and ``position``, one row per
        break. A sequence without breaks has no rows. An optional column
        ``annotator`` holds several truths per sequence (one per annotator,
        see Notes); a row whose position is missing then declares an
        annotator who marked no break there.
    guesses : pandas.DataFrame
        The guesses: columns ``sequence``, ``position`` and the model
        column(s), one row per guessed break. A row whose position is missing
        (NaN, None, pandas.NA) adds no guess: it declares a model for a
        sequence, which is how a model without guesses enters the table
        (``guesses_table()`` writes such rows).
    last_base : pandas.DataFrame, dict, pandas.Series, int or None
        The last base of every sequence: a DataFrame with columns
        ``sequence`` and ``last_base`` (and optionally ``first_base``, see
        Notes), or a mapping from sequence to last base; it lists the
        sequences of the data set, each once, and every sequence of the other
        tables must be in it. Or one whole number, the last base of every
        sequence that the tables name (in the order they first appear,
        breaks first); or None where the position columns hold ruptures
        lists, whose last element (the number of samples) is the last base.
    model : str or list of str
        The column(s) of ``guesses`` that identify a model (say a method and
        its parameter).
    missing : {"warning", "error", "no_guesses", "drop"}
        What to do with a (sequence, model) pair that has no row at all in
        ``guesses`` (a method that failed there): score it as having no
        guesses with a ``MissingModelsWarning``, stop, score it so quietly,
        or leave it out (the model is summed over the sequences that have
        rows for it).
    sequence, position : str
        The names of the sequence column (in all three tables) and of the
        position column (in ``breaks`` and ``guesses``). A position column
        may hold ruptures breakpoint lists, one per row (see Notes).
    annotator : str
        The name of the annotator column of ``breaks``, used where it has
        one.

    Returns
    -------
    DatasetScores
        ``by_sequence`` and ``by_model``, pandas DataFrames with the columns
        and values of the R package's ``seamLossDataset()`` (names with
        underscores for R's dots): every ``total`` is ``seam_loss()`` of that
        scoring to the last bit, ``imprecision`` the sum as R's ``sum()``
        adds it, and ``by_model`` the sums of ``by_sequence`` taken in its
        row order; and ``by_annotator`` with an annotator column, else None.

    Raises
    ------
    MissingColumnError
        A table without a column it needs (a KeyError too).
    PositionError
        A position outside its sequence or given twice for one sequence (and
        model, or annotator), with the table's row in ``index`` and the
        ``sequence`` and ``model`` named.
    ArgumentTypeError, ArgumentValueError
        Everything else the tables get wrong, named by table, column and
        row.

    Notes
    -----
    Sequences are matched by their text (so ints, whole floats and strings
    can be mixed across tables: 100000 meets "100000"); models are told apart
    by their exact values and sorted by them. Rows in messages and in
    ``PositionError.index`` are 0-based positions in the table (as ``.iloc``
    counts). Positions follow the convention of ``seam_loss()``. Needs
    pandas; without it the call says so.

    *Sequences that do not start at base 1* (years 1871 to 1970, a window
    of a genome): a column ``first_base`` (or R's ``first.base``) in the
    last-base table gives each sequence's first base, a whole number from 1
    to its last base. Positions then lie from ``first_base`` to
    ``last_base - 1`` and are scored as shifted to start at 1, as the R
    package scores them: only the first region changes, which reaches from
    the first base, so a guess 8 years before Nile's break at 1898 (first
    base 1871) is 8/27 off.

    *Several annotators*: with an annotator column, every (sequence, model)
    is scored against each of its sequence's annotators (in the order they
    first appear for that sequence), one row each in ``by_annotator``; each
    score column of ``by_sequence`` (``n_breaks`` included, then a float) is
    the mean over the sequence's annotators (their sum in that order,
    divided by their number), and ``by_model`` and ``best()`` add those
    means as they add one truth's scores. Every sequence that is scored
    needs at least one annotator row. With one annotator per sequence every
    score equals the one-truth score, and keeps its type.

    *ruptures lists*: a position column whose cells are lists (or arrays)
    holds one ruptures breakpoint list per row, as ``predict()`` gives it:
    every element but the last is a break (a segment's end), the last the
    number of samples, which must be the sequence's number of bases, and a
    list of that one element is a model, a sequence's truth or an annotator
    without breaks.

    Examples
    --------
    >>> import pandas as pd
    >>> truth = pd.DataFrame({"sequence": ["s1", "s2"], "position": [[100, 300], [50, 200]]})
    >>> preds = pd.DataFrame({"sequence": ["s1", "s2"], "model": ["binseg", "binseg"],
    ...                       "position": [[98, 300], [200]]})
    >>> score_many(truth, preds, None).by_sequence.total.round(4).tolist()
    [0.0202, 1.0]
    """
    pd = _pandas("score_many()")
    if missing not in MISSING_CHOICES:
        raise ArgumentValueError("'missing' must be one of %s, not %r" % (
            ", ".join('"%s"' % c for c in MISSING_CHOICES), missing), "missing")
    for name, value in (("sequence", sequence), ("position", position), ("annotator", annotator)):
        if not isinstance(value, str):
            raise ArgumentTypeError("'%s' must name a column (a str), not %s" % (
                name, type(value).__name__), name)
    if sequence == position:
        raise ArgumentValueError("'sequence' and 'position' name one column, '%s'" % sequence,
                                 "position")
    seq_col, pos_col = sequence, position
    named = [model] if isinstance(model, str) else list(model) if isinstance(
        model, (list, tuple)) else None
    if not named or not all(isinstance(m, str) for m in named) or len(set(named)) != len(named):
        raise ArgumentTypeError("'model' must name one or more distinct columns of 'guesses'",
                                "model")
    model = named
    clash = [m for m in model if m in (seq_col, pos_col, "sequence", "position", "n_sequences",
                                       "n_missing", "missing") + SCORE_COLUMNS]
    if clash:
        raise ArgumentValueError("'model' cannot use the column name %s, which the result uses"
                                 % ", ".join("'%s'" % c for c in clash), "model")
    for arg, df in (("breaks", breaks), ("guesses", guesses)):
        if not isinstance(df, pd.DataFrame):
            raise ArgumentTypeError("'%s' must be a pandas DataFrame, not %s" % (
                arg, "None" if df is None else type(df).__name__), arg)
    _need_columns(breaks, "breaks", [seq_col, pos_col])
    _need_columns(guesses, "guesses", [seq_col, pos_col] + model)
    has_annotator = annotator in breaks.columns
    if has_annotator:
        _need_columns(breaks, "breaks", [annotator])
        if annotator in model or annotator in (seq_col, pos_col):
            raise ArgumentValueError("'annotator' names the column '%s', which is a model, "
                                     "sequence or position column" % annotator, "annotator")

    # Ruptures lists laid out one break a row, with their number of samples.
    laid = {}
    for arg, df in (("breaks", breaks), ("guesses", guesses)):
        laid[arg] = _ruptures_column(pd, df, arg, pos_col)
    b_rows = g_rows = None
    if laid["breaks"] is not None:
        breaks, b_rows, b_ns = laid["breaks"]
    if laid["guesses"] is not None:
        guesses, g_rows, g_ns = laid["guesses"]

    def found():
        return _found_sequences(pd, [
            ("breaks", breaks, b_ns if b_rows is not None else None),
            ("guesses", guesses, g_ns if g_rows is not None else None)], seq_col)

    seqs = _last_base_table(pd, last_base, seq_col, found)
    # The lists' samples as positions of their sequences.
    if b_rows is not None:
        off = _check_list_ends(pd, seqs, "breaks", breaks, b_ns, b_rows, seq_col)
        breaks = breaks.assign(**{pos_col: breaks[pos_col].to_numpy() + off})
        if not has_annotator:
            # A list of its number of samples alone is a truth without
            # breaks: no row (its missing position declares an annotator
            # only where there are annotators).
            keep = ~(np.isnan(breaks[pos_col].to_numpy(dtype=np.float64)) & ~np.isnan(b_ns))
            breaks, b_rows = breaks[keep].reset_index(drop=True), b_rows[keep]
    if g_rows is not None:
        off = _check_list_ends(pd, seqs, "guesses", guesses, g_ns, g_rows, seq_col)
        guesses = guesses.assign(**{pos_col: guesses[pos_col].to_numpy() + off})

    # Models: the distinct combinations of the model columns, by exact
    # value, sorted by them.
    n_rows = len(guesses)
    codes = np.zeros((n_rows, len(model)), dtype=np.int64)
    uniques = []
    for c, m in enumerate(model):
        col = guesses[m]
        if col.isna().any():
            i = int(np.flatnonzero(col.isna().to_numpy())[0])
            raise ArgumentValueError("'guesses' column '%s' has a missing value in row %d" % (
                m, i if g_rows is None else int(g_rows[i])), "guesses")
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

    truth = _annotators(pd, breaks, seqs, annotator, seq_col, b_rows) if has_annotator else None
    if truth is None:
        b_pos, b_group, _ = _checked_positions(pd, breaks, "breaks", seqs, None, None, 1,
                                               seq_col, pos_col, b_rows)
    else:
        # Each (sequence, annotator) is a truth of its own, checked as a
        # sequence is.
        b_pos, b_group, _ = _checked_positions(pd, breaks, "breaks", seqs, truth["codes"],
                                               truth["label"], truth["n_codes"], seq_col, pos_col,
                                               b_rows, annotated=True)
        b_group = truth["pair_truths"][np.searchsorted(truth["pair_keys"], b_group)]
        o = np.lexsort((b_pos, b_group))
        b_pos, b_group = b_pos[o], b_group[o]
    g_pos, g_group, g_all = _checked_positions(pd, guesses, "guesses", seqs, model_index,
                                               model_label, n_mod, seq_col, pos_col, g_rows)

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
            pairs = pd.DataFrame({seq_col: seqs["sequence"][which // n_mod],
                                  **{m: model_values[m][pair_model[which]] for m in model}})
            warnings.warn(MissingModelsWarning(
                '%s: scored as having no guesses; %s, or set missing="drop" to leave such '
                'pairs out or "no_guesses" to score them quietly' % (what, advice), pairs),
                stacklevel=2)

    scored = np.flatnonzero(~pair_missing) if missing == "drop" else np.arange(n_pairs)
    sc_seq = (scored // max(n_mod, 1)).astype(np.int32)
    sc_model = pair_model[scored] if n_pairs else np.zeros(0, np.int64)
    if truth is not None:
        _need_annotators(truth, seqs, sc_seq, annotator)
    # Scoring r owns the guesses of its pair; guesses of dropped pairs do not
    # exist (those pairs have no rows).
    sc_of_group = np.full(n_pairs, -1, dtype=np.int64)
    sc_of_group[scored] = np.arange(len(scored))
    g_sc = sc_of_group[g_group] if len(g_group) else np.zeros(0, np.int64)
    if truth is None:
        fp, fn, im, gu, total = _core.score_batch(
            np.ascontiguousarray(b_pos, dtype=np.int32), _starts(b_group, n_seq),
            np.ascontiguousarray(g_pos, dtype=np.int32), _starts(g_sc, len(scored)),
            np.ascontiguousarray(sc_seq), np.ascontiguousarray(seqs["last_base"]))
        n_breaks = np.diff(_starts(b_group, n_seq))[sc_seq].astype(np.int32)
        n_guesses = np.diff(_starts(g_sc, len(scored))).astype(np.int32)
        scores = {"n_breaks": n_breaks, "n_guesses": n_guesses, "false_positive": fp,
                  "false_negative": fn, "imprecision": im, "guess_unidentified": gu,
                  "total": total}
        by_annotator = None
    else:
        scores, by_annotator = _score_annotators(
            pd, truth, seqs, b_pos, b_group, g_pos, g_sc, scored, sc_seq, sc_model, model,
            model_values, pair_missing, seq_col, annotator)

    by_sequence = pd.DataFrame({seq_col: seqs["sequence"][sc_seq],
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
    return DatasetScores(by_sequence, by_model, by_annotator)


def _annotators(pd: Any, breaks: Any, seqs: Dict[str, Any], annotator: str, seq_col: str,
                b_rows: Optional[np.ndarray]) -> Dict[str, Any]:
    """The annotators of every sequence, in the order they first appear for
    it: each row's annotator number within its sequence, and per sequence
    their values."""
    col = breaks[annotator]
    isna = col.isna().to_numpy()
    if isna.any():
        i = int(np.flatnonzero(isna)[0])
        raise ArgumentValueError("'breaks' column '%s' has a missing value in row %d; every "
                                 "break is some annotator's" % (
                                     annotator, i if b_rows is None else int(b_rows[i])),
                                 "breaks")
    key = _keys(pd, breaks[seq_col], "'breaks'", seq_col)
    s = np.array([seqs["index"].get(k, -1) for k in key], dtype=np.int64)
    # By exact value, in order of appearance.
    a_codes, a_values = _factorize_ids(pd, col, "'breaks'", annotator, b_rows)
    n_seq = seqs["n"]
    firsts: List[List[int]] = [[] for _ in range(n_seq)]
    number: Dict[Any, int] = {}
    for i in range(len(key)):
        if s[i] < 0:
            continue   # named by the position check
        pair = (int(s[i]), int(a_codes[i]))
        if pair not in number:
            number[pair] = len(firsts[pair[0]])
            firsts[pair[0]].append(pair[1])
    n_codes = max(len(a_values), 1)
    # The truths, one per (sequence, annotator) that has rows: by sequence,
    # and within one in the order its annotators first appear for it.
    n_ann = np.array([len(f) for f in firsts], dtype=np.int64)
    first_truth = (np.cumsum(n_ann) - n_ann).astype(np.int64)
    # Checked with the annotator's own code (so that messages name it), then
    # numbered as truths: pair keys (sequence * n_codes + code), sorted, and
    # each one's truth; no table of every sequence by every annotator.
    keys = np.array([k * n_codes + code for (k, code) in number], dtype=np.int64)
    truths = np.array([first_truth[k] + a for (k, _), a in number.items()], dtype=np.int64)
    o = np.argsort(keys, kind="stable")
    return {"firsts": firsts, "codes": a_codes.astype(np.int64), "n_codes": n_codes,
            "n_ann": n_ann, "first_truth": first_truth, "pair_keys": keys[o],
            "pair_truths": truths[o], "values": a_values,
            "label": lambda k: "annotator '%s'" % _id_text([a_values[k]])[0]}


def _need_annotators(truth: Dict[str, Any], seqs: Dict[str, Any], sc_seq: np.ndarray,
                     annotator: str) -> None:
    """Every sequence that is scored has at least one annotator (a sequence
    whose pairs are all dropped needs none, as in R)."""
    firsts = truth["firsts"]
    lacking = [int(k) for k in np.unique(sc_seq) if not firsts[k]]
    if lacking:
        raise ArgumentValueError(
            "'breaks' has no row for sequence '%s', which is scored: with an '%s' column every "
            "sequence needs its annotators (a row whose position is missing declares an "
            "annotator who marked no break)" % (seqs["key"][lacking[0]], annotator), "breaks")


def _score_annotators(pd: Any, truth: Dict[str, Any], seqs: Dict[str, Any], b_pos: np.ndarray,
                      b_group: np.ndarray, g_pos: np.ndarray, g_sc: np.ndarray,
                      scored: np.ndarray, sc_seq: np.ndarray, sc_model: np.ndarray,
                      model: List[str], model_values: Dict[str, Any], pair_missing: np.ndarray,
                      seq_col: str, annotator: str) -> Any:
    """Every scored pair against each annotator of its sequence; the per-
    annotator table, and per pair the mean over its annotators of every
    score column (their sum in the annotators' order, divided by their
    number)."""
    firsts = truth["firsts"]
    n_ann = truth["n_ann"]
    n_truth = int(n_ann.sum())
    # The scorings: pair r against annotator a, for a < n_ann of its sequence.
    reps = n_ann[sc_seq] if len(sc_seq) else np.zeros(0, np.int64)
    sc_pair = np.repeat(np.arange(len(scored)), reps)
    sc_ann = np.arange(len(sc_pair)) - np.repeat(np.cumsum(reps) - reps, reps)
    sc_truth = (truth["first_truth"][sc_seq[sc_pair]] + sc_ann).astype(np.int32)
    # Each scoring's guesses: its pair's, laid out again.
    g_start = _starts(g_sc, len(scored))
    lens = np.diff(g_start)[sc_pair] if len(sc_pair) else np.zeros(0, np.int64)
    begin = g_start[:-1][sc_pair] if len(sc_pair) else np.zeros(0, np.int64)
    out_start = np.concatenate(([0], np.cumsum(lens))).astype(np.int64)
    take = np.arange(out_start[-1]) - np.repeat(out_start[:-1] - begin, lens)
    g_laid = np.ascontiguousarray(g_pos[take] if len(take) else np.zeros(0, np.int32),
                                  dtype=np.int32)
    truth_last = np.repeat(seqs["last_base"], n_ann).astype(np.int32)
    b_start = _starts(b_group, n_truth)
    fp, fn, im, gu, total = _core.score_batch(
        np.ascontiguousarray(b_pos, dtype=np.int32), b_start, g_laid, out_start,
        np.ascontiguousarray(sc_truth), np.ascontiguousarray(truth_last))
    each = {"n_breaks": np.diff(b_start)[sc_truth].astype(np.int32),
            "n_guesses": lens.astype(np.int32), "false_positive": fp, "false_negative": fn,
            "imprecision": im, "guess_unidentified": gu, "total": total}
    ann_values = truth["values"]
    ann_of = np.array([firsts[s][a] for s, a in zip(sc_seq[sc_pair].tolist(), sc_ann.tolist())],
                      dtype=np.int64)
    by_annotator = pd.DataFrame({
        seq_col: seqs["sequence"][sc_seq[sc_pair]],
        **{m: _values(pd, model_values[m], sc_model[sc_pair]) for m in model},
        annotator: _values(pd, ann_values, ann_of),
        **each, "missing": pair_missing[scored][sc_pair]})
    if bool(np.all(n_ann[sc_seq] == 1)):
        # One annotator for every pair: its scores are the pair's, types
        # and all (n_breaks stays an integer), as without the column.
        return each, by_annotator
    counts = n_ann[sc_seq].astype(np.float64)
    means = {}
    for col in SCORE_COLUMNS:
        acc = np.zeros(len(scored), dtype=np.float64)
        np.add.at(acc, sc_pair, each[col].astype(np.float64))
        means[col] = acc / counts if len(scored) else acc
    # Guesses are the same for every annotator: their count stays whole.
    means["n_guesses"] = np.diff(g_start).astype(np.int32)
    return means, by_annotator


def _values(pd, values, at):
    """values[at], keeping the dtype the model column had (a categorical
    stays categorical)."""
    if isinstance(values, (pd.Categorical, pd.Index, pd.api.extensions.ExtensionArray)):
        return values.take(at)
    return np.asarray(values).take(at)
