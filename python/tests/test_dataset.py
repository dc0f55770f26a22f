"""score_many(): long tables of many sequences and models, against the
scoring of each pair alone."""
import sys
import warnings

import numpy as np
import pytest

import seamloss
from seamloss import ArgumentTypeError, ArgumentValueError, MissingModelsWarning, PositionError
from cases import random_dataset

pd = pytest.importorskip("pandas")

SCORES = ["n_breaks", "n_guesses", "false_positive", "false_negative", "imprecision",
          "guess_unidentified", "total"]


def per_pair(truth, g, last_base):
    d = seamloss.error_details(truth, g, last_base)
    imp = np.longdouble(0)
    for v in d.imprecision.tolist():
        imp += np.longdouble(v)   # as R's sum() adds them
    return [len(d.breaks), len(d.guess), float(d.false_positive.sum()),
            float(d.false_negative.sum()), float(imp), float(d.guess_unidentified.sum()),
            seamloss.seam_loss(truth, g, last_base)]


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("missing", ["no_guesses", "drop"])
def test_every_row_is_its_pair_scored_alone(seed, missing):
    breaks, guesses, last, truth, models = random_dataset(seed)
    r = seamloss.score_many(breaks, guesses, last, model=["method", "param"], missing=missing)
    bs, bm = r.by_sequence, r.by_model
    assert list(bs.columns) == ["sequence", "method", "param"] + SCORES + ["missing"]
    assert list(bm.columns) == ["method", "param", "n_sequences", "n_missing"] + SCORES
    # Sequences in the order of last_base, models sorted within.
    expected_rows = [(s, m, k) for s in last for m in ("a", "b", "c") for k in (1, 2)
                     if missing == "no_guesses" or (s, m, k) in models]
    assert list(zip(bs.sequence, bs.method, bs.param)) == expected_rows
    assert bs.param.dtype.kind == "i"
    for row in bs.itertuples(index=False):
        g = models.get((row.sequence, row.method, row.param), [])
        want = per_pair(truth[row.sequence], g, last[row.sequence])
        got = [getattr(row, c) for c in SCORES]
        assert [float(x).hex() for x in got] == [float(x).hex() for x in want], row
        assert row.missing == ((row.sequence, row.method, row.param) not in models)
    # Sums over the sequences, added in the row order of by_sequence.
    for mrow in bm.itertuples(index=False):
        rows = bs[(bs.method == mrow.method) & (bs.param == mrow.param)]
        for c in SCORES:
            acc = 0 if c.startswith("n_") else 0.0
            for v in rows[c].tolist():
                acc += v
            assert float(getattr(mrow, c)).hex() == float(acc).hex(), c
        assert mrow.n_sequences == len(rows)
        n_miss = sum((s, mrow.method, mrow.param) not in models for s in last)
        assert mrow.n_missing == n_miss


def test_the_documented_example():
    breaks = pd.DataFrame({"sequence": ["chr1", "chr1", "chr2"], "position": [48, 125, 20]})
    guesses = seamloss.guesses_table({"chr1": {"a": [50, 120], "b": [60]},
                                      "chr2": {"a": None, "b": [30]}})
    assert guesses.position.isna().tolist() == [False, False, False, True, False]
    r = seamloss.score_many(breaks, guesses, {"chr1": 200, "chr2": 100})
    assert r.by_model.model.tolist() == ["a", "b"]
    assert r.by_sequence.total.tolist() == [
        seamloss.seam_loss([48, 125], [50, 120], 200), seamloss.seam_loss([48, 125], [60], 200),
        seamloss.seam_loss([20], None, 100), seamloss.seam_loss([20], [30], 100)]
    assert r.best().model == "a"
    # The same data with last_base as a table and sequences as numbers and
    # text mixed: matched by their text.
    lb = pd.DataFrame({"sequence": [1, 2], "last_base": [200.0, 100.0]})
    b2 = breaks.assign(sequence=breaks.sequence.str[3:])
    g2 = guesses.assign(sequence=guesses.sequence.map({"chr1": 1.0, "chr2": 2.0}))
    r2 = seamloss.score_many(b2, g2, lb)
    assert r2.by_sequence.total.tolist() == r.by_sequence.total.tolist()
    assert r2.by_sequence.sequence.tolist() == [1, 1, 2, 2]


def test_missing_pairs_warn_stop_score_or_drop():
    breaks = pd.DataFrame({"sequence": ["x", "y"], "position": [5, 5]})
    guesses = pd.DataFrame({"sequence": ["x", "x", "y"], "model": ["m1", "m2", "m1"],
                            "position": [5, 6, 4]})
    last = {"x": 10, "y": 10}
    with pytest.warns(MissingModelsWarning, match=r"^1 \(sequence, model\) pair has no row in "
                      r"'guesses' \(sequence 'y', model 'm2'\): scored as having no guesses") as w:
        r = seamloss.score_many(breaks, guesses, last)
    assert w[0].message.pairs.to_dict("list") == {"sequence": ["y"], "model": ["m2"]}
    assert r.by_sequence.missing.tolist() == [False, False, False, True]
    assert r.by_sequence.total.iloc[-1] == 1.0
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        quiet = seamloss.score_many(breaks, guesses, last, missing="no_guesses")
    assert quiet.by_model.equals(r.by_model)
    dropped = seamloss.score_many(breaks, guesses, last, missing="drop")
    assert len(dropped.by_sequence) == 3
    assert dropped.by_model.n_sequences.tolist() == [2, 1]
    assert dropped.by_model.n_missing.tolist() == [0, 1]
    with pytest.raises(ArgumentValueError, match="1 \\(sequence, model\\) pair has no row"):
        seamloss.score_many(breaks, guesses, last, missing="error")


def table_errors():
    b = pd.DataFrame({"sequence": ["x", "y"], "position": [5, 5]})
    g = pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"], "position": [5, 6]})
    last = {"x": 10, "y": 10}
    return [
        (dict(breaks=b.assign(position=[5, 10])), PositionError,
         "'breaks' has position 10 for sequence 'y' (row 1), outside 1 to 9 (last_base 10)"),
        (dict(guesses=g.assign(position=[0, 6])), PositionError,
         "'guesses' has position 0 for sequence 'x', model 'm' (row 0), outside 1 to 9"),
        (dict(guesses=pd.concat([g, g.iloc[[1]]], ignore_index=True)), PositionError,
         "'guesses' has position 6 twice for sequence 'y', model 'm' (rows 1 and 2)"),
        (dict(breaks=b.assign(sequence=["x", "z"])), ArgumentValueError,
         "'breaks' has breaks for sequence 'z' (row 1), which has no last base in 'last_base'"),
        (dict(breaks=b.assign(position=[5.0, np.nan])), ArgumentValueError,
         "'breaks' has position NA for sequence 'y' (row 1)"),
        (dict(guesses=g.assign(position=[5.5, 6])), ArgumentValueError,
         "'guesses' column 'position' must hold whole numbers within the 32-bit range, not 5.5"),
        (dict(guesses=g.assign(position=["5", 6])), ArgumentTypeError,
         "'guesses' column 'position' must hold whole numbers, not str"),
        (dict(guesses=g.assign(position=[True, False])), ArgumentTypeError,
         "'guesses' column 'position' must hold whole numbers, not booleans"),
        (dict(breaks=b.drop(columns="position")), ArgumentTypeError,
         "'breaks' must have the columns 'sequence', 'position'; missing: 'position'"),
        (dict(guesses=g.drop(columns="model")), ArgumentTypeError,
         "'guesses' must have the columns 'sequence', 'position', 'model'; missing: 'model'"),
        (dict(guesses=g.assign(model=["m", None])), ArgumentValueError,
         "'guesses' column 'model' has a missing value in row 1"),
        (dict(guesses=g.to_dict()), ArgumentTypeError, "'guesses' must be a pandas DataFrame"),
        (dict(last_base={"x": 10, "y": 0}), ArgumentValueError,
         "'last_base' of sequence 'y' must be a whole number of 1 or more"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "x"], "last_base": [10, 10]})),
         ArgumentValueError, "'last_base' lists sequence 'x' more than once (rows 0 and 1)"),
        (dict(last_base=[10, 10]), ArgumentTypeError, "'last_base' must be a DataFrame"),
        (dict(model="total"), ArgumentValueError, "'model' cannot use the column name 'total'"),
        (dict(model=[]), ArgumentTypeError, "'model' must name one or more distinct columns"),
        (dict(missing="none"), ArgumentValueError, "'missing' must be one of"),
    ], dict(breaks=b, guesses=g, last_base=last)


@pytest.mark.parametrize("case", range(len(table_errors()[0])))
def test_bad_tables(case):
    changes, cls, message = table_errors()[0][case]
    args = dict(table_errors()[1], **changes)
    with pytest.raises(cls) as e:
        seamloss.score_many(**args)
    assert str(e.value).startswith(message), str(e.value)
    if cls is PositionError:
        assert e.value.sequence in ("x", "y") and e.value.status in (1, 2, 3, 4)


def test_position_error_fields():
    b = pd.DataFrame({"sequence": ["x"], "position": [5]})
    g = pd.DataFrame({"sequence": ["x", "x", "x"], "model": [1, 1, 1], "position": [7, 3, 7]})
    with pytest.raises(PositionError) as e:
        seamloss.score_many(b, g, {"x": 10})
    err = e.value
    assert (err.argument, err.status, err.index, err.value, err.sequence, err.model) == (
        "guesses", 2, (0, 2), 7, "x", "model '1'")


def test_without_pandas_it_says_so(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match="score_many\\(\\) needs pandas, which is not installed"):
        seamloss.score_many(None, None, None)
    with pytest.raises(ImportError, match="to_frame\\(\\) needs pandas"):
        seamloss.error_details([1], [1], 3).to_frame()
    # The rest of the package works without it.
    assert seamloss.seam_loss([1], [1], 3) == 0.0


def test_empty_tables():
    b = pd.DataFrame({"sequence": pd.Series([], dtype=object), "position": pd.Series([], dtype=int)})
    g = pd.DataFrame({"sequence": pd.Series([], dtype=object), "model": pd.Series([], dtype=object),
                      "position": pd.Series([], dtype=float)})
    r = seamloss.score_many(b, g, {"x": 10})
    assert len(r.by_sequence) == 0 and len(r.by_model) == 0
    assert list(r.by_model.columns) == ["model", "n_sequences", "n_missing"] + SCORES


def test_error_details_as_tables():
    d = seamloss.error_details([30, 10], [15, 12, 33], 40)
    f = d.to_frame()
    assert list(f.columns) == ["breaks", "left", "right", "false_positive", "false_negative",
                               "imprecision"]
    assert f.breaks.tolist() == [10, 30] and f.right.tolist() == [20, 39]
    assert d.guess_frame().guess.tolist() == [12, 15, 33]
    assert list(d.to_dict()) == list(d._fields)


def test_error_details_compare_by_value():
    d = seamloss.error_details([30, 10], [15, 12, 33], 40)
    assert d == seamloss.error_details(np.array([10, 30]), (33.0, 12, 15), 40)
    assert d != seamloss.error_details([30, 10], [15, 12], 40)
    assert (d == "x") is False
