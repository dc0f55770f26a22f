"""read_tcpd() and read_tcpd_results(): hand-made files, good and malformed,
and the sample the repository ships (inst/extdata/tcpd), read as R reads
them."""
import json
import math
import os

import pytest

import seamloss

pd = pytest.importorskip("pandas")
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "inst",
                      "extdata", "tcpd")


def put(path, obj):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(obj if isinstance(obj, str) else json.dumps(obj))
    return str(path)


def toy(**kw):
    x = {"name": "toy", "n_obs": 6, "n_dim": 1, "time": {"index": list(range(6))},
         "series": [{"label": "V1", "raw": [1, 2, None, 4, 5, 6]}]}
    x.update(kw)
    return x


def test_reads_series_and_annotations_by_the_0_based_rule(tmp_path):
    put(tmp_path / "datasets/toy/toy.json", toy())
    put(tmp_path / "datasets/two/two.json", {"name": "two", "n_obs": 3, "n_dim": 2, "series": [
        {"raw": [1, 2, 3]}, {"raw": [4.5, None, 6]}]})
    put(tmp_path / "annotations.json", {"toy": {"1": [0, 3], "2": [], "3": [4, 2]},
                                        "two": {"1": [1]}})
    with pytest.warns(seamloss.TCPDNotice, match="dropped from 'toy' by annotator 1"):
        t = seamloss.read_tcpd(tmp_path)
    assert list(t.signal.columns) == ["sequence", "position", "signal", "dimension"]
    assert t.signal["position"].tolist() == [1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 3]
    assert math.isnan(t.signal["signal"][2]) and t.signal["dimension"].tolist()[-3:] == [2] * 3
    assert t.breaks.astype(object).where(t.breaks.notna(), None).values.tolist() == [
        ["toy", "1", 3], ["toy", "2", None], ["toy", "3", 2], ["toy", "3", 4], ["two", "1", 1]]
    assert t.last_base.values.tolist() == [["toy", 6], ["two", 3]]
    # Straight to margin_scores().
    g = pd.DataFrame({"sequence": ["toy"], "model": [1], "position": [3]})
    one = t.breaks[t.breaks.sequence == "toy"]
    r = seamloss.margin_scores(one, g, t.last_base[t.last_base.sequence == "toy"], margin=1)
    assert r["n_annotators"].tolist() == [3]


@pytest.mark.parametrize("obj, text", [
    ({"name": "toy", "series": [{"raw": [1]}]}, "has no field 'n_obs'"),
    ({"n_obs": 1, "series": [{"raw": [1]}]}, "has no field 'name'"),
    ({"name": "toy", "n_obs": 6}, "has no field 'series'"),
    (toy(series=[{"raw": [1, 2]}]), "field 'series[1].raw': it must hold n_obs = 6 values, not 2"),
    (toy(series=[{"raw": [1, 2, "x", 4, 5, 6]}]), "value 3 is not a number or null"),
    (toy(n_obs=1.5), "field 'n_obs': it must be a whole number of 1 or more"),
    (toy(n_dim=2), "field 'n_dim': it is 2, but 'series' holds 1"),
    ("{not json", "is not valid JSON"),
])
def test_malformed_series(tmp_path, obj, text):
    f = put(tmp_path / "x.json", obj)
    ann = put(tmp_path / "ann.json", {"toy": {"1": [3]}})
    with pytest.raises(seamloss.ArgumentValueError) as e:
        seamloss.read_tcpd(f, ann)
    assert text in str(e.value) and f in str(e.value)


@pytest.mark.parametrize("ann, text", [
    ({"toy": {"1": [6]}}, "field 'toy.1' has 6, which is no 0-based index of a series of 6 "
                          "observations (0 to 5)"),
    ({"toy": {"1": [2.5]}}, "field 'toy.1' has 2.5"),
    ({"other": {"1": [2]}}, "has no annotations of the series 'toy'"),
])
def test_malformed_annotations(tmp_path, ann, text):
    f = put(tmp_path / "x.json", toy())
    with pytest.raises(seamloss.ArgumentValueError, match=None) as e:
        seamloss.read_tcpd(f, put(tmp_path / "a.json", ann))
    assert text in str(e.value)


def test_results_drop_the_start_and_the_last_index(tmp_path):
    put(tmp_path / "binseg/a.json", {"dataset": "toy", "method": "binseg",
                                     "parameters": {"penalty": "MBIC", "Q": 5},
                                     "result": {"cplocations": [0, 2, 5]}})
    put(tmp_path / "zero/b.json", {"dataset": "toy", "result": {"cplocations": [0]}})
    put(tmp_path / "ruptures/c.json", {"dataset": "toy", "cplocations": [3, 6]})
    with pytest.warns(seamloss.TCPDNotice, match=r"the last index \(n_obs - 1 = 5"):
        r = seamloss.read_tcpd_results(tmp_path, {"toy": 6})
    assert r[["sequence", "method", "parameter"]].values.tolist() == [
        ["toy", "binseg", "penalty=MBIC;Q=5"], ["toy", "ruptures", "c"], ["toy", "zero", "b"]]
    assert r["position"].astype(object).where(r["position"].notna(), None).tolist() == [2, 3, None]
    for obj, text in (({"dataset": "toy", "result": {"runtime": 1}}, "no field 'cplocations'"),
                      ({"result": {"cplocations": [1]}}, "no text field 'dataset'"),
                      ({"dataset": "toy", "cplocations": [7]}, "has 7, which is no 0-based "
                       "index of a series of 6 observations (0 to 6)"),
                      ({"dataset": "nope", "cplocations": [1]}, "no last base")):
        with pytest.raises(seamloss.ArgumentValueError) as e:
            seamloss.read_tcpd_results(put(tmp_path / "bad.json", obj), {"toy": 6})
        assert text in str(e.value)


OK = {"dataset": "toy", "method": "binseg", "status": "SUCCESS", "result": {"cplocations": [2]}}


@pytest.mark.parametrize("obj, why", [
    ({"dataset": "toy", "method": "binseg", "status": "FAIL",
      "result": {"cplocations": None, "runtime": None}}, "(series 'toy', status 'FAIL')"),
    ({"dataset": "toy", "method": "binseg", "status": "TIMEOUT",
      "result": {"cplocations": [3], "runtime": 9}}, "(series 'toy', status 'TIMEOUT')"),
    ({"dataset": "toy", "method": "binseg", "result": {"cplocations": None}},
     "(series 'toy', 'result.cplocations' null)"),
    ({"dataset": "toy", "method": "binseg", "cplocations": None},
     "(series 'toy', 'cplocations' null)"),
    ({"dataset": "toy", "method": "binseg", "result": None}, "(series 'toy', 'result' null)"),
    ({"method": "binseg", "status": "FAIL", "result": None}, "(status 'FAIL')"),
])
def test_results_of_failed_runs_are_skipped_with_one_warning(tmp_path, obj, why):
    good = put(tmp_path / "a.json", OK)
    bad = put(tmp_path / "b.json", obj)
    with pytest.warns(seamloss.TCPDFailedRunsWarning) as w:
        r = seamloss.read_tcpd_results(tmp_path, {"toy": 6, "other": 6})
    assert [str(x.message) for x in w] == [
        "1 result file of a run that failed or wrote no result, skipped: '%s' %s. Their "
        "(sequence, model) pairs are missing from the guesses; score_many()'s 'missing' says "
        "what becomes of them" % (bad, why)]
    assert w[0].message.files == [bad]
    assert r["file"].tolist() == [good]


def test_failed_runs_are_missing_pairs_of_score_many(tmp_path):
    put(tmp_path / "a.json", OK)
    put(tmp_path / "b.json", {"dataset": "other", "method": "binseg", "status": "FAIL",
                              "result": {"cplocations": None}})
    put(tmp_path / "c.json", {"dataset": "other", "method": "pelt",
                              "result": {"cplocations": None}})
    put(tmp_path / "d.json", {"dataset": "toy", "method": "pelt", "status": "SUCCESS",
                              "result": {"cplocations": [4]}})
    lb = {"toy": 6, "other": 6}
    with pytest.warns(seamloss.TCPDFailedRunsWarning, match="^2 result files of a run") as w:
        r = seamloss.read_tcpd_results(tmp_path, lb)
    assert [os.path.basename(f) for f in w[0].message.files] == ["b.json", "c.json"]
    assert r[["sequence", "method", "position"]].values.tolist() == [
        ["toy", "binseg", 2], ["toy", "pelt", 4]]
    truth = pd.DataFrame({"sequence": ["toy", "other"], "position": [2, 3]})
    with pytest.warns(seamloss.MissingModelsWarning):
        seamloss.score_many(truth, r, lb, model="method")
    s = seamloss.score_many(truth, r, lb, model="method", missing="drop")
    assert s.by_model["n_missing"].tolist() == [1, 1]
    # Only failed runs: an empty guess table of the usual columns.
    only = put(tmp_path / "none" / "b.json", {"dataset": "toy", "status": "FAIL",
                                              "result": {"cplocations": None}})
    with pytest.warns(seamloss.TCPDFailedRunsWarning):
        r = seamloss.read_tcpd_results(only, lb)
    assert r.empty and list(r.columns) == ["sequence", "method", "parameter", "position", "file"]


def test_the_shipped_sample():
    t = seamloss.read_tcpd(SAMPLE)
    assert t.series["sequence"].tolist() == ["nile", "seatbelts", "well_log"]
    assert t.last_base["last_base"].tolist() == [100, 192, 675]
    assert list(t.signal.columns) == ["sequence", "position", "signal"]
    assert t.breaks.groupby("sequence")["annotator"].nunique().tolist() == [5, 5, 5]
    assert set(t.breaks.loc[t.breaks.sequence == "nile", "position"].dropna()) == {28}


@pytest.mark.parametrize("module", ["margin", "tcpd"])
def test_docstring_examples_of_the_field_modules(module):
    import doctest
    import importlib
    result = doctest.testmod(importlib.import_module("seamloss." + module),
                             optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0 and result.attempted > 0
