"""Scores from ruptures' breakpoint lists, as ruptures' own metrics take
them: ``(true_bkps, my_bkps)``, each the end index (exclusive) of every
segment, strictly increasing, the last being the number of samples.

Every element but the last is a break as it stands (the segment that ends
before index ``b`` has its last sample, ``b - 1``, at base ``b``), and the
number of samples is the last base; see ``seamloss.from_ruptures()``. The
two lists of one signal end with the same number of samples: lists that do
not are refused, as ruptures refuses them.

>>> from seamloss import ruptures as rpt_scores
>>> rpt_scores.seam_loss([100, 200, 300], [98, 200, 300])   # 2 samples off: 2/99
0.020202020202020204
"""
from typing import Any, List, Optional, Sequence, Tuple, Union

import numpy as np

from ._convert import ruptures_ends
from ._errors import ArgumentValueError
from ._scoring import ErrorDetails, Positions, error_details as _error_details
from ._scoring import seam_loss as _seam_loss

__all__ = ["to_positions", "seam_loss", "error_details", "margin_scores"]


def _pair(true_bkps: Positions, my_bkps: Positions) -> Tuple[np.ndarray, np.ndarray, int]:
    t = ruptures_ends(true_bkps, "true_bkps")
    m = ruptures_ends(my_bkps, "my_bkps")
    if t[-1] != m[-1]:
        raise ArgumentValueError(
            "'true_bkps' ends with %d samples and 'my_bkps' with %d; the breakpoint lists of "
            "one signal end with its number of samples (ruptures refuses them too)" % (
                t[-1], m[-1]), "my_bkps")
    return t, m, int(t[-1])


def _is_annotators(x: Any) -> bool:
    """A list of several annotators' lists (rather than one list)."""
    return isinstance(x, (list, tuple)) and len(x) > 0 and all(
        isinstance(v, (list, tuple, np.ndarray)) for v in x)


def to_positions(true_bkps: Positions,
                 my_bkps: Positions) -> Tuple[np.ndarray, np.ndarray, int]:
    """Two ruptures lists as the breaks, guesses and last base of seam_loss().

    Parameters
    ----------
    true_bkps, my_bkps : sequence of whole numbers
        ruptures breakpoint lists of one signal: segment ends, strictly
        increasing, the last being the number of samples.

    Returns
    -------
    breaks, guesses : numpy.ndarray
        The breaks (int32): every element but the last.
    last_base : int
        The number of samples.

    Raises
    ------
    ArgumentValueError
        A list that is not a ruptures list (empty, not strictly increasing
        from 1: the element at fault is named), or two lists that end with
        different numbers of samples.

    Examples
    --------
    >>> to_positions([100, 200, 300], [98, 300])
    (array([100, 200], dtype=int32), array([98], dtype=int32), 300)
    """
    t, m, n = _pair(true_bkps, my_bkps)
    return t[:-1].astype(np.int32), m[:-1].astype(np.int32), n


def seam_loss(true_bkps: Positions, my_bkps: Positions) -> float:
    """The total error of ``my_bkps`` against ``true_bkps``, both ruptures
    lists.

    Parameters
    ----------
    true_bkps, my_bkps : sequence of whole numbers
        ruptures breakpoint lists of one signal (see ``to_positions()``).

    Returns
    -------
    float
        ``seamloss.seam_loss(breaks, guesses, n_samples)``, to the last bit.

    Raises
    ------
    ArgumentValueError
        As ``to_positions()`` raises it.

    Examples
    --------
    >>> seam_loss([100, 200, 300], [100, 300])
    1.0
    """
    b, g, n = to_positions(true_bkps, my_bkps)
    return _seam_loss(b, g, n)


def error_details(true_bkps: Positions, my_bkps: Positions) -> ErrorDetails:
    """Every component of the error of ``my_bkps`` against ``true_bkps``.

    Parameters
    ----------
    true_bkps, my_bkps : sequence of whole numbers
        ruptures breakpoint lists of one signal (see ``to_positions()``).

    Returns
    -------
    ErrorDetails
        As ``seamloss.error_details()`` gives it, in positions (a break
        ``b`` of the list is position ``b``).

    Raises
    ------
    ArgumentValueError
        As ``to_positions()`` raises it.

    Examples
    --------
    >>> d = error_details([100, 200, 300], [98, 150, 300])
    >>> d.false_positive.tolist(), d.false_negative.tolist()
    ([1.0, 0.0], [0.0, 1.0])
    """
    b, g, n = to_positions(true_bkps, my_bkps)
    return _error_details(b, g, n)


def margin_scores(true_bkps: Union[Positions, Sequence[Positions]], my_bkps: Positions,
                  margin: int = 5, start: bool = True) -> Any:
    """The field's companion scores (precision, recall and F1 with a margin,
    covering, Hausdorff, Rand index) of ruptures lists.

    Parameters
    ----------
    true_bkps : sequence of whole numbers, or a list of them
        A ruptures list, or several annotators' lists of the same signal.
    my_bkps : sequence of whole numbers
        The guessed ruptures list.
    margin : int
        How far (in samples) a guess may lie from a break to detect it.
    start : bool
        Whether the start of the signal counts as a change point in every
        set, as the benchmark that defined the F1 counts it.

    Returns
    -------
    object
        What ``seamloss.margin_scores(breaks, guesses, n_samples, margin,
        start)`` returns for the lists converted to positions.

    Raises
    ------
    ArgumentValueError
        A list that is not a ruptures list, or lists that end with different
        numbers of samples.
    ImportError
        When this version of the package has no ``seamloss.margin_scores``.

    Examples
    --------
    >>> margin_scores([100, 200, 300], [98, 240, 300], margin=5)   # doctest: +SKIP
    """
    import seamloss   # the package, whose margin_scores() is looked up when first needed
    score = getattr(seamloss, "margin_scores", None)
    if score is None:
        raise ImportError("seamloss.ruptures.margin_scores() needs seamloss.margin_scores(), "
                          "which this version of seamloss does not have")
    if _is_annotators(true_bkps):
        # Several annotators: each list checked against the guesses' length.
        lists: Any = true_bkps
        converted = [to_positions(t, my_bkps) for t in lists]
        breaks = [c[0] for c in converted]
        return score(breaks, converted[0][1], converted[0][2], margin=margin, start=start)
    one: Any = true_bkps
    b, g, n = to_positions(one, my_bkps)
    return score(b, g, n, margin=margin, start=start)
