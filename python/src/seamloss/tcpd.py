"""Reading the Turing change-point dataset (TCPD) and its benchmark's result
files into the tables of ``score_many()`` and ``margin_scores()``, as R's
``readTCPD()`` and ``readTCPDResults()`` read them.

TCPD counts from 0: a location ``t`` says that a new segment starts at
index ``t``, which is the break at position ``t`` (it ends a segment at base
``t``; bases count from 1, value ``i`` lies at base ``i + 1``). Location 0
is the start of the series, no break, and is dropped with a message.

The benchmark's result files hold ``cplocations``, read by the same rule.
Its changepoint wrapper wrote changepoint's change points as ``cpts - 1``
(the published scores were computed on them as written); run under
changepoint 2.3 or later it also wrote the series' last index
``n_obs - 1``, a valid position that would be scored as a break before the
last base: ``read_tcpd_results()`` drops it with a message, as it drops 0
and ``n_obs`` (a ruptures-style list ending in the length).
"""
import json
import math
import os
import warnings
from typing import Any, Dict, List, NamedTuple, NoReturn, Optional, Union

from ._errors import ArgumentTypeError, ArgumentValueError


class TCPD(NamedTuple):
    """The tables of ``read_tcpd()`` (pandas DataFrames): ``signal``
    (sequence, position, signal and, with several dimensions, dimension),
    ``breaks`` (sequence, annotator, position; a missing position for an
    annotator who marked nothing; None without annotations),
    ``last_base`` (sequence, last_base) and ``series`` (sequence,
    longname, n_obs, n_dim, file)."""
    signal: Any
    breaks: Any
    last_base: Any
    series: Any


class TCPDNotice(UserWarning):
    """What the readers left out: the start (location 0) of an annotation, the
    start, last index or length in a result file, or annotations not found."""


class TCPDFailedRunsWarning(UserWarning):
    """``read_tcpd_results()`` skipped result files of runs that failed or
    wrote no result (a ``status`` other than ``SUCCESS``, or ``cplocations``
    or ``result`` null); ``files`` holds them. Their (sequence, model) pairs
    are missing from the guesses, which ``score_many()`` then handles."""

    def __init__(self, message: str, files: Optional[List[str]] = None) -> None:
        super().__init__(message)
        self.files = list(files or [])


def _no_result(x: Any) -> Optional[str]:
    """Why a result file holds no result, or None when it holds one: a status
    other than SUCCESS, or 'cplocations' (or 'result') written as null, as the
    benchmark writes the file of a run that failed or timed out."""
    if not isinstance(x, dict):
        return None
    st = x.get("status")
    if isinstance(st, str) and st != "SUCCESS":
        return "status '%s'" % st
    res = x.get("result")
    top = x.get("cplocations")
    if isinstance(res, dict) and "cplocations" in res and res["cplocations"] is None \
            and top is None:
        return "'result.cplocations' null"
    if "cplocations" in x and top is None and not (isinstance(res, dict)
                                                   and res.get("cplocations") is not None):
        return "'cplocations' null"
    if "result" in x and res is None and top is None:
        return "'result' null"
    return None


def _say(text: str) -> None:
    warnings.warn(TCPDNotice(text), stacklevel=3)


def _load(f: str) -> Any:
    try:
        with open(f, encoding="utf-8") as fh:
            return json.load(fh)
    except ValueError as e:
        raise ArgumentValueError("the file '%s' is not valid JSON: %s" % (f, e), "path")


def _json_files(path: Any) -> List[str]:
    if not isinstance(path, (str, os.PathLike)):
        raise ArgumentTypeError("'path' must be one file or folder name", "path")
    path = os.fspath(path)
    if os.path.isdir(path):
        checkout = os.path.join(path, "datasets")
        if os.path.isdir(checkout):
            out = sorted(os.path.join(checkout, d, d + ".json") for d in os.listdir(checkout)
                         if os.path.isfile(os.path.join(checkout, d, d + ".json")))
        else:
            out = sorted(os.path.join(r, f) for r, _, fs in os.walk(path) for f in fs
                         if f.endswith(".json") and f != "annotations.json")
        if not out:
            raise ArgumentValueError("the folder '%s' holds no series' JSON file" % path, "path")
        return out
    if not os.path.exists(path):
        raise ArgumentValueError("'path' names no file or folder: '%s'" % path, "path")
    return [path]


def _series(f: str) -> Dict[str, Any]:
    x = _load(f)

    def bad(field: str, what: Optional[str] = None) -> NoReturn:
        raise ArgumentValueError("the TCPD file '%s' %s field '%s'%s" % (
            f, "has no" if what is None else "has a malformed", field,
            ": a series' file has 'name', 'n_obs', 'n_dim' and 'series'" if what is None
            else ": " + what), "path")
    if not isinstance(x, dict) or "name" not in x:
        bad("name")
    if not isinstance(x["name"], str) or not x["name"]:
        bad("name", "it must be one text")
    if "n_obs" not in x:
        bad("n_obs")
    n = x["n_obs"]
    if isinstance(n, bool) or not isinstance(n, (int, float)) or n < 1 or n != int(n):
        bad("n_obs", "it must be a whole number of 1 or more")
    n = int(n)
    if "series" not in x:
        bad("series")
    if not isinstance(x["series"], list) or not x["series"]:
        bad("series", "it must be a list of one or more series")
    d = len(x["series"])
    if "n_dim" in x and x["n_dim"] != d:
        bad("n_dim", "it is %s, but 'series' holds %d" % (x["n_dim"], d))
    values = []
    for j, s in enumerate(x["series"]):
        field = "series[%d].raw" % (j + 1)
        raw = s.get("raw") if isinstance(s, dict) else None
        if raw is None:
            bad(field)
        if not isinstance(raw, list) or len(raw) != n:
            bad(field, "it must hold n_obs = %d values, not %d" % (
                n, len(raw) if isinstance(raw, list) else 1))
        for i, v in enumerate(raw):
            if v is not None and (isinstance(v, bool) or not isinstance(v, (int, float))):
                bad(field, "value %d is not a number or null" % (i + 1))
        values.append([math.nan if v is None else float(v) for v in raw])
    return {"name": x["name"], "longname": x.get("longname"), "n_obs": n, "n_dim": d,
            "values": values}


def _locations(x: Any, what: str, n: int, end_ok: bool = False) -> List[int]:
    if not isinstance(x, list):
        raise ArgumentValueError("%s must hold 0-based indices" % what, "annotations")
    top = n if end_ok else n - 1
    out = []
    for i, v in enumerate(x):
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise ArgumentValueError("%s must hold 0-based indices, but value %d is not a number"
                                     % (what, i + 1), "annotations")
        if v != int(v) or v < 0 or v > top:
            raise ArgumentValueError("%s has %s, which is no 0-based index of a series of %d "
                                     "observations (0 to %d)" % (what, v, n, top),
                                     "annotations")
        out.append(int(v))
    return out


def _annotations_file(path: Any, annotations: Any) -> Optional[str]:
    if annotations is False:
        return None
    if annotations is not None:
        if not isinstance(annotations, (str, os.PathLike)) or not os.path.isfile(annotations):
            raise ArgumentValueError("'annotations' must name TCPD's annotations file "
                                     "(annotations.json), or be None to look for it beside "
                                     "'path', or False", "annotations")
        return os.fspath(annotations)
    d = os.fspath(path) if os.path.isdir(path) else os.path.dirname(os.fspath(path))
    for _ in range(3):
        f = os.path.join(d, "annotations.json")
        if os.path.isfile(f):
            return f
        d = os.path.dirname(d)
    _say("no annotations.json beside '%s' nor up to two folders above it: the breaks are not "
         "read; give 'annotations'" % path)
    return None


def read_tcpd(path: Union[str, "os.PathLike[str]"], annotations: Any = None) -> TCPD:
    """TCPD series and their annotations as the tables of the package.

    Parameters
    ----------
    path : str or path
        A series' JSON file, a folder of them (read recursively), or a TCPD
        checkout, whose ``datasets/<name>/<name>.json`` are read.
    annotations : str, path, None or False
        TCPD's ``annotations.json`` (series -> annotator id -> 0-based
        locations); None looks beside ``path`` and up to two folders above
        it; False reads none.

    Returns
    -------
    TCPD
        ``signal`` (sequence, position from 1, signal with NaN for
        ``null``, and ``dimension`` where a series has several),
        ``breaks`` (sequence, annotator, position; missing for an annotator
        who marked nothing), ``last_base`` and ``series``.

    Raises
    ------
    ArgumentValueError
        A malformed file, named with its field; a location that is no
        index of its series; a series without annotations.
    ArgumentTypeError
        A path that is not one name.

    Examples
    --------
    >>> import os, tempfile, json
    >>> d = tempfile.mkdtemp()
    >>> with open(os.path.join(d, "s.json"), "w") as f:
    ...     json.dump({"name": "s", "n_obs": 4, "n_dim": 1, "series": [{"raw": [1, 2, 5, 6]}]}, f)
    >>> with open(os.path.join(d, "annotations.json"), "w") as f:
    ...     json.dump({"s": {"1": [2], "2": []}}, f)
    >>> read_tcpd(d).breaks.values.tolist()
    [['s', '1', 2], ['s', '2', <NA>]]
    """
    import pandas as pd
    files = _json_files(path)
    read = [_series(f) for f in files]
    names = [r["name"] for r in read]
    for i, nm in enumerate(names):
        if nm in names[:i]:
            raise ArgumentValueError("the files '%s' and '%s' both hold the series '%s'" % (
                files[names.index(nm)], files[i], nm), "path")
    multi = any(r["n_dim"] > 1 for r in read)
    cols: Dict[str, List[Any]] = {"sequence": [], "position": [], "signal": []}
    if multi:
        cols["dimension"] = []
    for r in read:
        for j, vals in enumerate(r["values"]):
            cols["sequence"] += [r["name"]] * r["n_obs"]
            cols["position"] += list(range(1, r["n_obs"] + 1))
            cols["signal"] += vals
            if multi:
                cols["dimension"] += [j + 1] * r["n_obs"]
    signal = pd.DataFrame(cols)
    last = pd.DataFrame({"sequence": names, "last_base": [r["n_obs"] for r in read]})
    series = pd.DataFrame({"sequence": names, "longname": [r["longname"] for r in read],
                           "n_obs": [r["n_obs"] for r in read],
                           "n_dim": [r["n_dim"] for r in read], "file": files})
    f = _annotations_file(path, annotations)
    breaks = None
    if f is not None:
        a = _load(f)
        if not isinstance(a, dict):
            raise ArgumentValueError("the annotations file '%s' must be an object: series -> "
                                     "annotator id -> 0-based locations" % f, "annotations")
        rows: List[Any] = []
        starts: List[str] = []
        for r in read:
            s = r["name"]
            one = a.get(s)
            if one is None:
                raise ArgumentValueError("the annotations file '%s' has no annotations of the "
                                         "series '%s': give the annotations of every series "
                                         "read, or annotations=False" % (f, s), "annotations")
            if not isinstance(one, dict) or not one:
                raise ArgumentValueError("the annotations file '%s' field '%s' must be an "
                                         "object: annotator id -> 0-based locations" % (f, s),
                                         "annotations")
            for k, locs in one.items():
                loc = _locations(locs, "the annotations file '%s' field '%s.%s'" % (f, s, k),
                                 r["n_obs"])
                if 0 in loc:
                    starts.append("'%s' by annotator %s" % (s, k))
                loc = sorted(set(v for v in loc if v != 0))
                rows += [(s, str(k), v) for v in loc] or [(s, str(k), None)]
        if starts:
            _say("location 0 (the start of the series, no break) is dropped from "
                 + ", ".join(starts))
        breaks = pd.DataFrame(rows, columns=["sequence", "annotator", "position"])
        breaks["position"] = breaks["position"].astype("Int64")
    return TCPD(signal, breaks, last, series)


def read_tcpd_results(path: Union[str, "os.PathLike[str]"], last_base: Any,
                      method: Optional[str] = None) -> Any:
    """The benchmark's result files as a guess table.

    Parameters
    ----------
    path : str or path
        A result file (JSON with ``cplocations``, 0-based, at the top or in
        ``result``), or a folder of them (read recursively).
    last_base : pandas.DataFrame or dict
        ``read_tcpd().last_base``, or a mapping of each series' ``n_obs``:
        the rule of the last index needs it (see the module's docstring).
    method : str or None
        The ``method`` column; None takes each file's ``method`` field, or
        else the name of its folder.

    Returns
    -------
    pandas.DataFrame
        Columns ``sequence`` (the file's ``dataset``), ``method``,
        ``parameter`` (the file's ``parameters`` as ``name=value`` pairs
        joined by ``;``, or the file's name), ``position`` (missing for a
        run without change points) and ``file``.

    Warns
    -----
    TCPDFailedRunsWarning
        Once, naming the result files of runs that failed or wrote no result
        (a ``status`` other than ``SUCCESS``, as the benchmark writes for a
        failed or timed-out run, or ``cplocations`` or ``result`` null):
        they are skipped, so that their (sequence, model) pairs are missing
        from the guesses and ``score_many()``'s ``missing`` applies to them.
    TCPDNotice
        The start, the last index or the length, dropped from a file.

    Raises
    ------
    ArgumentValueError
        A file without ``cplocations`` or ``dataset``, a series without a
        last base, a location that is no index of its series (0 to
        ``n_obs``, the length).
    ArgumentTypeError
        A ``last_base`` of the wrong kind.

    Examples
    --------
    >>> import os, tempfile, json, warnings
    >>> f = os.path.join(tempfile.mkdtemp(), "r.json")
    >>> with open(f, "w") as fh:
    ...     json.dump({"dataset": "s", "result": {"cplocations": [0, 2, 3]}}, fh)
    >>> with warnings.catch_warnings():
    ...     warnings.simplefilter("ignore")
    ...     read_tcpd_results(f, {"s": 4})["position"].tolist()
    [2]
    """
    import pandas as pd
    if isinstance(last_base, pd.DataFrame):
        lb = dict(zip(last_base["sequence"].astype(str), last_base["last_base"]))
    elif isinstance(last_base, dict):
        lb = {str(k): v for k, v in last_base.items()}
    else:
        raise ArgumentTypeError("'last_base' must be the last_base table of read_tcpd() or a "
                                "dict of last bases by series", "last_base")
    rows: List[Any] = []
    failed: List[str] = []
    skipped: List[str] = []
    for f in _json_files(path):
        x = _load(f)
        why = _no_result(x)
        if why is not None:
            name = x.get("dataset")
            failed.append("'%s' (%s%s)" % (f, "series '%s', " % name if isinstance(name, str)
                                          else "", why))
            skipped.append(f)
            continue
        res = x.get("result") if isinstance(x, dict) else None
        if not (isinstance(res, dict) and "cplocations" in res):
            res = x
        if not isinstance(res, dict) or "cplocations" not in res:
            raise ArgumentValueError("the result file '%s' has no field 'cplocations' (nor "
                                     "'result.cplocations'): give a result file of the "
                                     "benchmark" % f, "path")
        name = x.get("dataset")
        if not isinstance(name, str):
            raise ArgumentValueError("the result file '%s' has no text field 'dataset' naming "
                                     "its series" % f, "path")
        if name not in lb:
            raise ArgumentValueError("the result file '%s' is of series '%s', which has no "
                                     "last base in 'last_base'" % (f, name), "last_base")
        n = int(lb[name])
        loc = _locations(res["cplocations"], "the result file '%s' field 'cplocations'" % f, n,
                         end_ok=True)
        drop = [v for v in loc if v in (0, n - 1, n)]
        if drop:
            _say("the result file '%s' (series '%s') has the location%s %s: the start (0), the "
                 "last index (n_obs - 1 = %d, which changepoint 2.3 and later add) and the "
                 "length (%d) are no change points, and are dropped" % (
                     f, name, "s" if len(drop) > 1 else "", ", ".join(map(str, drop)), n - 1, n))
        loc = sorted(set(v for v in loc if v not in (0, n - 1, n)))
        m = method if method is not None else (
            x["method"] if isinstance(x.get("method"), str)
            else os.path.basename(os.path.dirname(f)))
        p = x.get("parameters")
        if isinstance(p, dict) and p:
            par = ";".join("%s=%s" % (k, "null" if v is None else
                                      ",".join(map(str, v)) if isinstance(v, list) else v)
                           for k, v in p.items())
        else:
            par = os.path.basename(f)[:-5] if f.endswith(".json") else os.path.basename(f)
        rows += [(name, m, par, v, f) for v in loc] or [(name, m, par, None, f)]
    if failed:
        warnings.warn(TCPDFailedRunsWarning(
            "%d result file%s of a run that failed or wrote no result, skipped: %s. Their "
            "(sequence, model) pairs are missing from the guesses; score_many()'s 'missing' "
            "says what becomes of them" % (len(failed), "s" if len(failed) > 1 else "",
                                           ", ".join(failed)), skipped), stacklevel=2)
    out = pd.DataFrame(rows, columns=["sequence", "method", "parameter", "position", "file"])
    out["position"] = out["position"].astype("Int64")
    return out
