"""seam_loss() and error_details(): one sequence scored."""
import warnings
from typing import TYPE_CHECKING, Any, Dict, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

if TYPE_CHECKING:  # pragma: no cover
    import pandas

#: What the functions take as a list of positions: a sequence of whole
#: numbers (list, tuple, range, a one-dimensional array of any integer or
#: float dtype, a pandas Series), or None for none.
Positions = Union[Sequence[int], Sequence[float], np.ndarray, None]
#: One whole number: an int, a numpy integer, a whole float or a 0-d array.
WholeNumber = Union[int, float, np.integer, np.floating, np.ndarray]

_total = _core.seam_loss
_details = _core.error_details


class _Required:
    """The default of an argument that must be given (so that the old
    keyword can stand in for it)."""

    def __repr__(self) -> str:
        return "<required>"


_UNSET: Any = _Required()


def _renamed(fname: str, guesses: Any, last_base: Any, old: Dict[str, Any]) -> Tuple[Any, Any]:
    """The arguments of a call that used the old keyword ``guess=`` (or left
    one out): ``guesses`` is the name everywhere now."""
    unknown = [k for k in old if k != "guess"]
    if unknown:
        raise TypeError("%s() got an unexpected keyword argument '%s'" % (fname, unknown[0]))
    if old:
        if guesses is not _UNSET:
            raise TypeError("%s() got both 'guesses' and its old name 'guess'; give 'guesses'"
                            % fname)
        warnings.warn("%s(guess=...) is now %s(guesses=...); the old name will go" % (
            fname, fname), DeprecationWarning, stacklevel=3)
        guesses = old["guess"]
    for name, value in (("guesses", guesses), ("last_base", last_base)):
        if value is _UNSET:
            raise TypeError("%s() missing required argument '%s'" % (fname, name))
    return guesses, last_base


def seam_loss(breaks: Positions, guesses: Positions = _UNSET, last_base: WholeNumber = _UNSET,
              **deprecated: Any) -> float:
    """The total error of a guessed segmentation.

    Every true break owns a region of bases reaching halfway to its
    neighbouring breaks (the first starts at base 1, the last ends at base
    ``last_base - 1``), and each guess counts for the break whose region holds
    it. Per break, the error adds the guesses in its region beyond the first
    (false positives), 1 if its region holds no guess (a false negative), and
    the distance of the nearest guess from the break relative to the region's
    extent on that side, from 0 to 1 (imprecision). Per guess it adds 1 for a
    guess in no region, which happens only when there are no breaks.

    Parameters
    ----------
    breaks : sequence of whole numbers, or None
        The true break positions, in any order: a list, a tuple, or a
        one-dimensional numpy array of any integer or float dtype (floats must
        be whole numbers). None or an empty sequence means no breaks. A break
        at ``p`` ends a segment at base ``p``: bases ``p`` and ``p + 1`` lie in
        different segments, so positions lie from 1 to ``last_base - 1``.
    guesses : sequence of whole numbers, or None
        The guessed break positions, in the same form. (Its old name,
        ``guess=``, still works, with a DeprecationWarning. Messages and
        ``PositionError.argument`` call it ``"guess"``, as the R package's
        conditions do.)
    last_base : int
        The index of the last base of the sequence: one whole number of 1 or
        more (an int, a numpy integer, a whole float or a 0-d array; not a
        masked one).

    Returns
    -------
    float
        The total error, 0 or more; the same double, to the last bit, as the
        R package's ``seamLoss()`` on the same input.

    Raises
    ------
    PositionError
        A position that fails a check (out of range, or given twice); the
        message starts with "guess out of range", "duplicate guess", "break out
        of range" or "duplicate break" and names the element (0-based).
    ArgumentTypeError, ArgumentValueError
        Anything else that is not of the form above, with the argument named:
        booleans, text, NaN, infinity, fractions, values beyond 32 bits, arrays
        of more than one dimension, a ``last_base`` that is not one whole
        number of 1 or more.

    See Also
    --------
    error_details : every component of the same scoring.
    score_many : many sequences and models from long tables.
    seamloss.ruptures.seam_loss : the same from ruptures' breakpoint lists.

    Notes
    -----
    The caller's sequences are never changed: the scoring sorts copies.
    Calls of 2048 positions or more release the GIL, so threads score in
    parallel. A ruptures list (whose last element is the number of samples,
    which is no break) fails the range check; the message says so, and
    ``seamloss.ruptures`` takes such lists directly.

    Examples
    --------
    >>> seam_loss([10, 30], [15, 12], 40)
    2.2
    >>> seam_loss([10, 30], guesses=None, last_base=40)
    2.0
    """
    if guesses is _UNSET or last_base is _UNSET or deprecated:
        guesses, last_base = _renamed("seam_loss", guesses, last_base, deprecated)
    return _total(breaks, guesses, last_base)


class ErrorDetails(NamedTuple):
    """Every component of the error of one scoring, as numpy arrays, in the
    order and under the names of the R package's ``errorDetails()`` list.

    ``breaks`` and ``guess`` are sorted copies (int32) of the arguments;
    element k of ``false_positive``, ``false_negative``, ``imprecision``
    (float64), ``left`` and ``right`` (int32, the first and last base of the
    region) belongs to ``breaks[k]``, element i of ``guess_unidentified``
    (float64) to ``guess[i]``.
    """
    breaks: np.ndarray
    guess: np.ndarray
    false_positive: np.ndarray
    false_negative: np.ndarray
    imprecision: np.ndarray
    guess_unidentified: np.ndarray
    left: np.ndarray
    right: np.ndarray

    def __eq__(self, other: object) -> bool:  # type: ignore[override]
        """Equal when every component has the same dtype and values."""
        if not isinstance(other, ErrorDetails):
            return NotImplemented
        return all(a.dtype == b.dtype and np.array_equal(a, b) for a, b in zip(self, other))

    def __ne__(self, other: object) -> bool:  # type: ignore[override]
        eq = self.__eq__(other)
        return eq if eq is NotImplemented else not eq

    __hash__ = None  # type: ignore[misc,assignment]  # compared by value

    def to_dict(self) -> Dict[str, np.ndarray]:
        """The eight components as a plain dict, in order."""
        return dict(zip(self._fields, self))

    def total(self) -> float:
        """The total error added as seam_loss() adds it (per break
        ``(false_positive + false_negative) + imprecision`` in ascending
        order, then each guess's flag), and so equal to it to the last bit."""
        total = 0.0
        for fp, fn, im in zip(self.false_positive.tolist(), self.false_negative.tolist(),
                              self.imprecision.tolist()):
            total += (fp + fn) + im
        for u in self.guess_unidentified.tolist():
            total += u
        return total

    def to_frame(self) -> "pandas.DataFrame":
        """One row per true break, in ascending order: a pandas DataFrame with
        columns breaks, left, right, false_positive, false_negative,
        imprecision."""
        pd = _pandas("ErrorDetails.to_frame()")
        return pd.DataFrame({k: getattr(self, k) for k in (
            "breaks", "left", "right", "false_positive", "false_negative", "imprecision")})

    def guess_frame(self) -> "pandas.DataFrame":
        """One row per guess, in ascending order: a pandas DataFrame with
        columns guess and guess_unidentified."""
        pd = _pandas("ErrorDetails.guess_frame()")
        return pd.DataFrame({"guess": self.guess, "guess_unidentified": self.guess_unidentified})


_make = tuple.__new__


def error_details(breaks: Positions, guesses: Positions = _UNSET,
                  last_base: WholeNumber = _UNSET, **deprecated: Any) -> ErrorDetails:
    """Every component of the error, as an ErrorDetails.

    Parameters
    ----------
    breaks, guesses, last_base
        As for ``seam_loss()``, which checks them alike (``guess=`` still
        works, with a DeprecationWarning).

    Returns
    -------
    ErrorDetails
        A named tuple of eight numpy arrays: ``breaks``, ``guess``,
        ``false_positive``, ``false_negative``, ``imprecision``,
        ``guess_unidentified``, ``left``, ``right``, with the same values as
        the R package's ``errorDetails()``.

    Raises
    ------
    PositionError, ArgumentTypeError, ArgumentValueError
        As ``seam_loss()`` raises them.

    Notes
    -----
    ``.to_dict()`` gives a dict, ``.to_frame()`` a pandas DataFrame of the
    per-break rows, ``.guess_frame()`` one of the per-guess rows, and
    ``.total()`` the total as seam_loss() adds it. A plain ``sum()`` of the
    components in another order may differ from it in the last bit.

    Examples
    --------
    >>> d = error_details([30, 10], [15, 12], 40)
    >>> d.breaks.tolist(), d.left.tolist(), d.right.tolist()
    ([10, 30], [1, 21], [20, 39])
    >>> d.false_positive.tolist(), d.false_negative.tolist(), d.imprecision.tolist()
    ([1.0, 0.0], [0.0, 1.0], [0.2, 0.0])
    """
    if guesses is _UNSET or last_base is _UNSET or deprecated:
        guesses, last_base = _renamed("error_details", guesses, last_base, deprecated)
    return _make(ErrorDetails, _details(breaks, guesses, last_base))


def _pandas(what: str) -> Any:
    try:
        import pandas
    except ImportError:
        raise ImportError("%s needs pandas, which is not installed (Debian: apt-get install "
                          "python3-pandas)" % what) from None
    return pandas
