"""score_many(): long tables of many sequences and models, against the
scoring of each pair alone."""
import sys
import warnings

import numpy as np
import pytest

import seamloss
from seamloss import ArgumentTypeError, ArgumentValueError, MissingModelsWarning, PositionError
from cases import random_annotated_dataset, random_dataset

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
    # With annotators, a sequence none of whose pairs is scored needs none
    # (as in R); scored, it does.
    ann = breaks.assign(annotator="p")
    only_x = guesses[guesses.sequence == "x"]
    assert seamloss.score_many(ann, only_x, {"x": 10, "y": 10, "z": 10},
                               missing="drop").by_sequence.equals(
        seamloss.score_many(breaks, only_x, last, missing="drop").by_sequence)
    with pytest.raises(ArgumentValueError, match="'breaks' has no row for sequence 'z', which "
                       "is scored"):
        seamloss.score_many(ann, only_x, {"x": 10, "y": 10, "z": 10}, missing="no_guesses")
    with pytest.raises(ArgumentValueError, match="1 \\(sequence, model\\) pair has no row"):
        seamloss.score_many(breaks, guesses, last, missing="error")


def table_errors():
    b = pd.DataFrame({"sequence": ["x", "y"], "position": [5, 5]})
    g = pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"], "position": [5, 6]})
    last = {"x": 10, "y": 10}
    return [
        (dict(breaks=b.assign(position=[5, 10])), PositionError,
         "'breaks' has position 10 for sequence 'y' (row 1), outside 1 to 9 (last_base 10); is it "
         "a ruptures list's last element, the number of samples?"),
        (dict(breaks=b.assign(position=[5, 11])), PositionError,
         "'breaks' has position 11 for sequence 'y' (row 1), outside 1 to 9 (last_base 10)"),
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
        (dict(last_base={"x": 10, "y": 0}), ArgumentValueError,
         "'last_base' of sequence 'y' must be a whole number of 1 or more, not 0"),
        (dict(last_base=0), ArgumentValueError, "'last_base' must be 1 or more"),
        (dict(last_base=None), ArgumentTypeError, "'last_base' is None, which only ruptures lists"),
        # First bases, checked as R checks them.
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [1, -7]})), ArgumentValueError,
         "'last_base' column 'first_base' of sequence 'y' must be a whole number from 1 to its "
         "last base 10, not -7; it is the first base of the sequence (1 when the column is absent)"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [0, 1]})), ArgumentValueError,
         "'last_base' column 'first_base' of sequence 'x' must be a whole number from 1 to its "
         "last base 10, not 0"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first.base": [1.5, 1]})), ArgumentValueError,
         "'last_base' column 'first.base' must hold whole numbers within the 32-bit range, not 1.5"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [np.nan, 1]})), ArgumentValueError,
         "'last_base' column 'first_base' of sequence 'x' must be a whole number from 1 to its "
         "last base 10, not NA"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [11, 1]})), ArgumentValueError,
         "'last_base' column 'first_base' of sequence 'x' must be a whole number from 1 to its "
         "last base 10, not 11"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [6, 1]})), PositionError,
         "'breaks' has position 5 for sequence 'x' (row 0), outside 6 to 9 (first_base 6, "
         "last_base 10)"),
        (dict(last_base=pd.DataFrame({"sequence": ["x", "y"], "last_base": [10, 10],
                                      "first_base": [1, 6], "first.base": [1, 6]})),
         ArgumentValueError, "'last_base' has both a column 'first_base' and one 'first.base'"),
        # Tables the caller built wrong: a column twice, a missing one.
        (dict(guesses=pd.concat([g, g[["position"]]], axis=1)), ArgumentValueError,
         "'guesses' has 2 columns named 'position'; give each column once"),
        (dict(breaks=b.rename(columns={"sequence": "seq"})), KeyError,
         "'breaks' must have the columns 'sequence', 'position'; missing: 'sequence'"),
        # Several annotators.
        (dict(breaks=b.assign(annotator=["p", None])), ArgumentValueError,
         "'breaks' column 'annotator' has a missing value in row 1"),
        (dict(breaks=b.iloc[[0]].assign(annotator=["p"])), ArgumentValueError,
         "'breaks' has no row for sequence 'y', which is scored: with an 'annotator' column"),
        (dict(breaks=b.assign(annotator=[["p"], "q"])), ArgumentTypeError,
         "'breaks' column 'annotator' must hold one id (a number or text) per row, not a list "
         "(row 0)"),
        (dict(breaks=b.assign(sequence=["x", ("y", ["z"])])), ArgumentTypeError,
         "'breaks' column 'sequence' must hold one id (a number or text) per row, not a tuple "
         "(row 1)"),
        (dict(breaks=pd.DataFrame({"sequence": ["x", "x", "y"], "annotator": ["p", "p", "q"],
                                   "position": [5, 5, 5]})), PositionError,
         "'breaks' has position 5 twice for sequence 'x', annotator 'p' (rows 0 and 1)"),
        # ruptures lists in the position column.
        (dict(guesses=pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"],
                                    "position": [[5, 10], [6, 11]]})), ArgumentValueError,
         "'guesses' row 1 is a ruptures list of 11 samples, but sequence 'y' has 10 bases"),
        (dict(guesses=pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"],
                                    "position": [[5, 10], 6]}, dtype=object)), ArgumentTypeError,
         "'guesses' column 'position' mixes ruptures lists (row 0) with single positions (row 1)"),
        (dict(guesses=pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"],
                                    "position": [[5, 10], [7, 6, 10]]})), ArgumentValueError,
         "'guesses['position'][1]' must be segment ends from 1, strictly increasing"),
        (dict(sequence=3), ArgumentTypeError, "'sequence' must name a column (a str), not int"),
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
    assert isinstance(e.value, seamloss.SeamLossError)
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
        "guesses", 2, (0, 2), 7, "x", "model 1")
    # Numbers are named as numbers, text as text.
    g2 = g.assign(method="binseg", pen=[1.5, 1.5, 1.5])
    with pytest.raises(PositionError) as e:
        seamloss.score_many(b, g2, {"x": 10}, model=["method", "pen"])
    assert e.value.model == "model (method = 'binseg', pen = 1.5)"
    with pytest.warns(MissingModelsWarning, match=r"sequence 'y', model \(method = 'b', pen = 2\)"):
        seamloss.score_many(b, pd.DataFrame({"sequence": ["x", "x", "y"], "method": ["b"] * 3,
                                             "pen": [1, 2, 1], "position": [3, 4, 5]}),
                            {"x": 10, "y": 10}, model=["method", "pen"])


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


def shifted(values, first_base):
    return [p - (first_base - 1) for p in values]


@pytest.mark.parametrize("seed", range(3))
def test_first_bases_score_as_positions_shifted_to_start_at_1(seed):
    breaks, guesses, lb, truths, models, first = random_annotated_dataset(
        seed, max_annotators=1, first_bases=True)
    breaks = breaks.drop(columns="annotator").dropna().astype({"position": int})
    r = seamloss.score_many(breaks, guesses, lb, model=["method", "param"], missing="no_guesses")
    last = dict(zip(lb.sequence, lb.last_base))
    for row in r.by_sequence.itertuples(index=False):
        fb = first[row.sequence]
        truth = truths[row.sequence][0][1]
        g = models.get((row.sequence, row.method, row.param), [])
        want = per_pair(shifted(truth, fb), shifted(g, fb), last[row.sequence] - fb + 1)
        assert [float(getattr(row, c)).hex() for c in SCORES] == [float(x).hex() for x in want]
    # Shifting a whole sequence (its positions and both bases) changes no score.
    moved = seamloss.score_many(breaks.assign(position=breaks.position + 1000), guesses.assign(
        position=guesses.position + 1000), lb.assign(last_base=lb.last_base + 1000,
                                                     first_base=lb.first_base + 1000),
        model=["method", "param"], missing="no_guesses")
    assert moved.by_sequence.equals(r.by_sequence) and moved.by_model.equals(r.by_model)


def test_nile_from_1871():
    # A guess 8 years before the break at 1898 is 8/27 off, not 8/1897.
    br = pd.DataFrame({"sequence": ["a"], "position": [1898]})
    gu = pd.DataFrame({"sequence": ["a"], "model": [1], "position": [1890]})
    for name in ("first_base", "first.base"):
        lb = pd.DataFrame({"sequence": ["a"], "last_base": [1970], name: [1871]})
        assert seamloss.score_many(br, gu, lb).by_sequence.imprecision.tolist() == [8 / 27]
    assert seamloss.score_many(br, gu, {"a": 1970}).by_sequence.imprecision.tolist() == [8 / 1897]


@pytest.mark.parametrize("seed", range(4))
def test_several_annotators_are_means_of_each_annotators_scores(seed):
    breaks, guesses, lb, truths, models, first = random_annotated_dataset(seed, first_bases=seed % 2)
    r = seamloss.score_many(breaks, guesses, lb, model=["method", "param"], missing="no_guesses")
    last = dict(zip(lb.sequence, lb.last_base))
    ba, bs = r.by_annotator, r.by_sequence
    assert list(ba.columns) == ["sequence", "method", "param", "annotator"] + SCORES + ["missing"]
    expected = []
    for s in lb.sequence:
        for m in ("a", "b"):
            for k in (1, 2):
                for a, truth in truths[s]:
                    g = models.get((s, m, k), [])
                    fb = first[s]
                    expected.append((s, m, k, a, per_pair(shifted(truth, fb), shifted(g, fb),
                                                          last[s] - fb + 1)))
    assert list(zip(ba.sequence, ba.method, ba.param, ba.annotator)) == [e[:4] for e in expected]
    for row, e in zip(ba.itertuples(index=False), expected):
        assert [float(getattr(row, c)).hex() for c in SCORES] == [float(x).hex() for x in e[4]]
    # Per pair: the sum over the annotators in their order, divided by
    # their number.
    at = 0
    for row in bs.itertuples(index=False):
        n = len(truths[row.sequence])
        rows = expected[at:at + n]
        at += n
        for j, c in enumerate(SCORES):
            acc = 0.0
            for e in rows:
                acc += e[4][j]
            want = acc / n if c != "n_guesses" else rows[0][4][j]
            assert float(getattr(row, c)).hex() == float(want).hex(), c
    # by_model adds the means in the row order of by_sequence; best() reads it.
    for mrow in r.by_model.itertuples(index=False):
        sel = bs[(bs.method == mrow.method) & (bs.param == mrow.param)]
        acc = 0.0
        for v in sel.total.tolist():
            acc += v
        assert float(mrow.total).hex() == float(acc).hex()
    assert r.best().total == r.by_model.total.min()


def test_one_annotator_is_todays_score():
    breaks, guesses, last, truth, models = random_dataset(11)
    plain = seamloss.score_many(breaks, guesses, last, model=["method", "param"],
                                missing="no_guesses")
    # Sequences without breaks need a row declaring their annotator.
    empty = [s for s in last if not truth[s]]
    annotated = pd.concat([breaks.assign(annotator="only"), pd.DataFrame(
        {"sequence": empty, "position": [None] * len(empty), "annotator": "only"})],
        ignore_index=True)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", MissingModelsWarning)
        one = seamloss.score_many(annotated, guesses, last, model=["method", "param"],
                                  missing="no_guesses")
    assert plain.by_annotator is None and len(one.by_annotator) == len(one.by_sequence)
    for table in ("by_sequence", "by_model"):
        a, b = getattr(plain, table), getattr(one, table)
        assert list(a.columns) == list(b.columns)
        for c in a.columns:
            assert a[c].dtype == b[c].dtype, c   # n_breaks stays an integer
            if a[c].dtype.kind == "f":
                assert [float(v).hex() for v in a[c]] == [float(v).hex() for v in b[c]], c
            else:
                assert a[c].tolist() == b[c].tolist(), c


def test_annotator_ids_of_their_own_on_every_sequence():
    # 50,000 sequences, each marked by two annotators of ids no other
    # sequence uses (100,000 ids), alike: the mean of two equal scores is the
    # score. The truths are numbered per sequence, never laid out as every
    # sequence by every id (which would take 40 GB).
    n = 50000
    seqs = np.arange(n)
    plain = pd.DataFrame({"sequence": seqs, "position": 10 + seqs % 80})
    two = pd.concat([plain.assign(annotator=["%d/a" % k for k in seqs]),
                     plain.assign(annotator=["%d/b" % k for k in seqs])], ignore_index=True)
    g = pd.DataFrame({"sequence": seqs, "model": 1, "position": 12 + seqs % 83})
    want = seamloss.score_many(plain, g, 100).by_sequence
    got = seamloss.score_many(two, g, 100)
    assert len(got.by_annotator) == 2 * n
    for c in want.columns:
        assert got.by_sequence[c].tolist() == want[c].tolist(), c


def test_column_names_one_last_base_and_ruptures_lists():
    b = pd.DataFrame({"sequence": ["x", "x", "y"], "position": [5, 12, 8]})
    g = pd.DataFrame({"sequence": ["x", "y", "y"], "model": ["m", "m", "m"], "position": [6, 8, 3]})
    want = seamloss.score_many(b, g, {"x": 20, "y": 20})
    # Other column names.
    renamed = seamloss.score_many(b.rename(columns={"sequence": "series", "position": "cp"}),
                                  g.rename(columns={"sequence": "series", "position": "cp"}),
                                  pd.DataFrame({"series": ["x", "y"], "last_base": [20, 20]}),
                                  sequence="series", position="cp")
    assert renamed.by_sequence.rename(columns={"series": "sequence"}).equals(want.by_sequence)
    # One last base for every sequence the tables name, in the order they
    # first appear.
    assert seamloss.score_many(b, g, 20).by_sequence.equals(want.by_sequence)
    assert seamloss.score_many(b, g, np.int64(20)).by_model.equals(want.by_model)
    # ruptures lists, one a row, ending with the number of samples: n bases.
    rb = pd.DataFrame({"sequence": ["x", "y"], "position": [[5, 12, 20], [8, 20]]})
    rg = pd.DataFrame({"sequence": ["x", "y"], "model": ["m", "m"], "position": [[6, 20], [3, 8, 20]]})
    for lb in (20, None, {"x": 20, "y": 20}):
        got = seamloss.score_many(rb, rg, lb)
        assert got.by_sequence.equals(want.by_sequence) and got.by_model.equals(want.by_model)
    # A list of the number of samples alone is a model without guesses.
    alone = seamloss.score_many(rb, rg.assign(position=[[20], [3, 8, 20]]), None)
    assert alone.by_sequence.n_guesses.tolist() == [0, 2]
    assert alone.by_sequence.missing.tolist() == [False, False]
    # and in the breaks, a sequence without breaks, as no rows are.
    none = seamloss.score_many(rb.assign(position=[[5, 12, 20], [20]]), rg, None)
    assert none.by_sequence.equals(seamloss.score_many(
        b[b.sequence == "x"], g, {"x": 20, "y": 20}).by_sequence)
    # Lists of one sequence that disagree on its length are refused.
    with pytest.raises(ArgumentValueError, match="the ruptures lists of sequence 'x' end with "
                       "different numbers of samples: 20 \\(breaks, row 0\\) and 19"):
        seamloss.score_many(rb, rg.assign(position=[[6, 19], [3, 8, 20]]), None)
    # With a first base, a list's samples start there.
    fb = pd.DataFrame({"sequence": ["x", "y"], "last_base": [1020, 1020], "first_base": [1001, 1001]})
    moved = seamloss.score_many(b.assign(position=b.position + 1000),
                                g.assign(position=g.position + 1000), fb)
    assert seamloss.score_many(rb, rg, fb).by_sequence.drop(columns="sequence").equals(
        moved.by_sequence.drop(columns="sequence"))
