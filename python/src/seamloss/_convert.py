"""Segmenters' outputs in the positions of seam_loss().

A break at position ``p`` ends a segment at base ``p``: bases ``p`` and
``p + 1`` lie in different segments, and breaks lie from 1 to
``last_base - 1``. Python segmenters count samples from 0 and report either
where each segment ends (ruptures) or where each new segment starts (change
indices). With data point ``i`` (0-based) at base ``i + 1``, both come out as
the same numbers:

- ruptures' ``predict()`` returns the end of every segment, exclusive: a
  segment covers samples ``bkps[k-1]`` to ``bkps[k] - 1``, and the last
  element is the number of samples ``n``. The segment's last sample,
  ``bkps[k] - 1``, lies at base ``bkps[k]``, so every element but the last
  is a break as it stands, and the last base is ``n``.
- A change index ``c`` (the 0-based index of the first sample of a new
  segment, as ruptures' ends and most change-point tools give it) means the
  previous segment ends at sample ``c - 1``, at base ``c``: the break is
  ``c``. Tools that report the last sample before the change (0-based) give
  ``c - 1`` for the same change; say so with ``index_of="last_of_segment"``.

With ``positions`` (the base of every sample, ``positions[i]`` for sample
``i``, strictly increasing from 1), the break after sample ``j`` is
``positions[j]`` and the last base is ``positions[-1]`` or beyond.

A convention off by one is not an error that the scoring can see: each
guess lands a base away from its break, which costs imprecision, and near a
region's edge a detection becomes a false negative and a false positive.
"""
from typing import TYPE_CHECKING, Any, Dict, Hashable, Mapping, Optional, Tuple

import numpy as np

from . import _core
from ._errors import ArgumentTypeError, ArgumentValueError
from ._scoring import Positions, WholeNumber

if TYPE_CHECKING:  # pragma: no cover
    import pandas


def _indices(x: Any, name: str) -> np.ndarray:
    """A 1-D list of whole numbers as int64, refused as the scoring refuses
    positions (booleans, text, NaN, fractions, 2-D ...)."""
    return _core.positions(x, name).astype(np.int64)


def _map(samples_before: np.ndarray, positions: Positions, n_samples: Optional[int],
         name: str) -> np.ndarray:
    """Breaks after the given 0-based samples, as bases."""
    if positions is None:
        return samples_before + 1
    pos = _indices(positions, "positions")
    if n_samples is not None and len(pos) != n_samples:
        raise ArgumentValueError("'positions' has %d elements for %d samples; give the base of "
                                 "every sample" % (len(pos), n_samples), "positions")
    if len(pos) and pos[0] < 1:
        raise ArgumentValueError("'positions' must be bases from 1, strictly increasing: "
                                 "positions[0] is %d" % pos[0], "positions")
    down = np.flatnonzero(np.diff(pos) <= 0)
    if len(down):
        i = int(down[0]) + 1
        raise ArgumentValueError("'positions' must be bases from 1, strictly increasing: "
                                 "positions[%d] is %d, after positions[%d] = %d" % (
                                     i, pos[i], i - 1, pos[i - 1]), "positions")
    if len(samples_before) and samples_before.max() >= len(pos):
        raise ArgumentValueError("%s refers to sample %d, beyond the %d of 'positions'" % (
            name, int(samples_before.max()), len(pos)), "positions")
    return pos[samples_before]


def _check_n(n_samples: Optional[WholeNumber]) -> Optional[int]:
    """The number of samples: one whole number of 1 or more (whole floats
    as everywhere else), or None."""
    if n_samples is None:
        return None
    try:
        return int(_core.last_base(n_samples))
    except (ArgumentTypeError, ArgumentValueError) as e:
        raise type(e)(str(e).replace("'last_base'", "'n_samples'").replace(
            "the index of the sequence's last base", "the number of samples"),
            "n_samples") from None


def ruptures_ends(bkps: Positions, name: str = "bkps",
                  n_samples: Optional[WholeNumber] = None) -> np.ndarray:
    """A ruptures breakpoint list checked: int64, non-empty, segment ends
    from 1 strictly increasing, the last equal to n_samples when given; every
    refusal names the element at fault."""
    n = _check_n(n_samples)
    b = _indices(bkps, name)
    if not len(b):
        raise ArgumentValueError("'%s' is empty; ruptures' breakpoint lists end with the "
                                 "number of samples" % name, name)
    if b[0] < 1:
        raise ArgumentValueError("'%s' must be segment ends from 1, strictly increasing, as "
                                 "ruptures gives them: %s[0] is %d" % (name, name, b[0]), name)
    down = np.flatnonzero(np.diff(b) <= 0)
    if len(down):
        i = int(down[0]) + 1
        what = "repeats" if b[i] == b[i - 1] else "comes after"
        raise ArgumentValueError("'%s' must be segment ends from 1, strictly increasing, as "
                                 "ruptures gives them: %s[%d] is %d, which %s %s[%d] = %d" % (
                                     name, name, i, b[i], what, name, i - 1, b[i - 1]), name)
    if n is not None and b[-1] != n:
        raise ArgumentValueError("'%s' ends with %d, not with the number of samples %d; "
                                 "ruptures' lists end with the number of samples" % (
                                     name, b[-1], n), name)
    return b


def from_ruptures(bkps: Positions, n_samples: Optional[WholeNumber] = None,
                  positions: Positions = None) -> Tuple[np.ndarray, int]:
    """Breaks from ruptures' breakpoint list.

    Parameters
    ----------
    bkps : sequence of whole numbers
        What ruptures' ``predict()`` returns: the end index (exclusive) of
        every segment, strictly increasing, the last being the number of
        samples. Every element but the last is a break as it stands: the
        segment ending before index ``b`` has its last sample, ``b - 1``
        (0-based), at base ``b``.
    n_samples : int, optional
        The number of samples; when given, ``bkps[-1]`` must equal it.
    positions : sequence of whole numbers, optional
        The base of every sample (strictly increasing from 1): the break is
        then ``positions[b - 1]``.

    Returns
    -------
    breaks : numpy.ndarray
        The breaks (int32) for ``seam_loss()``.
    last_base : int
        ``bkps[-1]`` (the number of samples), or ``positions[-1]``.

    Raises
    ------
    ArgumentValueError
        An empty list, one that is not strictly increasing from 1 (the
        message names the element at fault), one that does not end with
        ``n_samples``, or ``positions`` of the wrong length or order.
    ArgumentTypeError
        Elements that are not whole numbers.

    See Also
    --------
    seamloss.ruptures : scores taken from two ruptures lists directly.

    Examples
    --------
    >>> from_ruptures([100, 250, 400])
    (array([100, 250], dtype=int32), 400)
    >>> from_ruptures([2, 4], positions=[10, 20, 30, 40])
    (array([20], dtype=int32), 40)
    """
    b = ruptures_ends(bkps, "bkps", n_samples)
    ends = b[:-1] - 1
    breaks = _map(ends, positions, int(b[-1]), "'bkps'")
    last = int(b[-1]) if positions is None else int(_indices(positions, "positions")[-1])
    return breaks.astype(np.int32), last


def from_change_indices(indices: Positions, n_samples: Optional[WholeNumber] = None,
                        positions: Positions = None,
                        index_of: str = "first_of_segment") -> np.ndarray:
    """Breaks from 0-based change indices.

    Parameters
    ----------
    indices : sequence of whole numbers
        The change indices, in any order, each once.
    n_samples : int, optional
        The number of samples, which bounds them: a change must leave a
        sample on either side.
    positions : sequence of whole numbers, optional
        The base of every sample (strictly increasing from 1).
    index_of : {"first_of_segment", "last_of_segment"}
        ``"first_of_segment"`` (the default): each index is the 0-based
        index of the first sample of a new segment; the break is the index
        itself (the previous segment's last sample, index ``c - 1``, lies at
        base ``c``), or ``positions[c - 1]``. ``"last_of_segment"``: each
        index is the 0-based index of the last sample before the change; the
        break is ``c + 1``, or ``positions[c]``.

    Returns
    -------
    numpy.ndarray
        The breaks (int32) for ``seam_loss()``, in the order of ``indices``;
        the last base is ``n_samples`` (or ``positions[-1]``).

    Raises
    ------
    ArgumentValueError
        An index that leaves no sample on one side, an index given twice
        (both named: a change is one break), a wrong ``index_of``.

    Examples
    --------
    >>> from_change_indices([100, 250])
    array([100, 250], dtype=int32)
    >>> from_change_indices([99, 249], index_of="last_of_segment")
    array([100, 250], dtype=int32)
    """
    n = _check_n(n_samples)
    c = _indices(indices, "indices")
    if index_of == "first_of_segment":
        before = c - 1
    elif index_of == "last_of_segment":
        before = c
    else:
        raise ArgumentValueError("'index_of' must be \"first_of_segment\" or \"last_of_segment\","
                                 " not %r" % (index_of,), "index_of")
    if len(before) and before.min() < 0:
        raise ArgumentValueError("'indices' holds %d, which leaves no sample before the change "
                                 "(index_of=%r)" % (int(c[np.argmin(before)]), index_of), "indices")
    if n is not None and len(before) and before.max() >= n - 1:
        raise ArgumentValueError("'indices' holds %d, which leaves no sample after the change in "
                                 "%d samples (index_of=%r)" % (int(c[np.argmax(before)]), n,
                                                               index_of), "indices")
    order = np.argsort(c, kind="stable")
    same = np.flatnonzero(c[order][1:] == c[order][:-1])
    if len(same):
        i, j = sorted((int(order[same[0]]), int(order[same[0] + 1])))
        raise ArgumentValueError("'indices' gives %d twice (indices[%d] and indices[%d]); a "
                                 "change is one break: give each once" % (c[i], i, j), "indices")
    return _map(before, positions, n, "'indices'").astype(np.int32)


def guesses_table(models: Mapping[Hashable, Any], sequence: Optional[Hashable] = None,
                  ruptures: bool = False) -> "pandas.DataFrame":
    """The long guess table of score_many() from positions held in dicts.

    Parameters
    ----------
    models : dict
        Either the models of one sequence, ``{model: positions}`` (give
        ``sequence``, the sequence's name), or a study,
        ``{sequence: {model: positions}}``. Positions are anything
        seam_loss() takes; None or an empty list is a model without guesses,
        written as one row whose position is missing, so that score_many()
        scores it (every break a false negative) instead of reporting it
        missing.
    sequence : hashable, optional
        The name of the one sequence whose models ``models`` holds.
    ruptures : bool
        The positions are ruptures' breakpoint lists (segment ends ending
        with the number of samples, as ``predict()`` gives them): the last
        element, the number of samples, is dropped, and every list of one
        sequence must end with the same one (the last base).

    Returns
    -------
    pandas.DataFrame
        Columns ``sequence``, ``model`` and ``position`` (pandas' nullable
        Int64), one row per guess, in the order of the dicts and, within a
        model, ascending.

    Raises
    ------
    ArgumentTypeError, ArgumentValueError
        ``models`` of another form, positions that are not whole numbers;
        with ``ruptures=True``, a list that is not one (named with the
        element at fault), or two models of one sequence that end with
        different numbers of samples.

    Examples
    --------
    >>> guesses_table({"binseg": [100, 250, 400], "pelt": [400]}, sequence="s1",
    ...               ruptures=True).position.tolist()
    [100, 250, <NA>]
    """
    from ._scoring import _pandas
    pd = _pandas("guesses_table()")
    if not isinstance(models, dict):
        raise ArgumentTypeError("'models' must be a dict of models (or of sequences, each a dict "
                                "of models), not %s" % type(models).__name__, "models")
    nested = bool(models) and all(isinstance(v, dict) for v in models.values())
    if nested and sequence is not None:
        raise ArgumentValueError("'models' names its sequences; give no 'sequence'", "sequence")
    if not nested:
        if any(isinstance(v, dict) for v in models.values()):
            raise ArgumentTypeError("'models' mixes dicts (sequences) with positions (models)",
                                    "models")
        if sequence is None:
            raise ArgumentValueError("'models' holds the models of one sequence: give its name "
                                     "as 'sequence'", "sequence")
        models = {sequence: models}
    seq, mod, pos = [], [], []
    for s, ms in models.items():
        n_of = None
        for m, g in ms.items():
            name = "models[%r][%r]" % (s, m)
            if ruptures:
                ends = ruptures_ends(g, name)
                if n_of is not None and ends[-1] != n_of[1]:
                    raise ArgumentValueError(
                        "%s ends with %d samples but models[%r][%r] with %d; the ruptures lists "
                        "of one sequence end with its number of samples" % (
                            name, ends[-1], s, n_of[0], n_of[1]), "models")
                n_of = n_of or (m, int(ends[-1]))
                g = ends[:-1]
            p = np.sort(_core.positions(g, name))
            if len(p):
                seq.extend([s] * len(p))
                mod.extend([m] * len(p))
                pos.extend(p.tolist())
            else:
                seq.append(s)
                mod.append(m)
                pos.append(None)
    return pd.DataFrame({"sequence": seq, "model": mod,
                         "position": pd.array(pos, dtype="Int64")})
