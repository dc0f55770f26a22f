"""The package's errors: every one is a SeamLossError, and a TypeError, a
ValueError or a KeyError as Python's own conventions have it."""
from typing import Any, Optional, Tuple, Union

import numpy as np

from . import _core

STATUS_TEXT = {1: "guess out of range", 2: "duplicate guess", 3: "break out of range",
               4: "duplicate break"}


class SeamLossError(Exception):
    """Base class of every error that seamloss raises.

    ``argument`` names the argument at fault (``"breaks"``, ``"guess"``,
    ``"last_base"``, or a table of ``score_many()``), or is None.
    """

    def __init__(self, message: str, argument: Optional[str] = None) -> None:
        super().__init__(message)
        self.argument = argument

    def __reduce__(self) -> Any:
        return (type(self), (self.args[0], self.argument))


class ArgumentTypeError(SeamLossError, TypeError):
    """An argument of the wrong kind: text, booleans, a mapping, a list where
    one number is wanted, a missing column."""


class ArgumentValueError(SeamLossError, ValueError):
    """An argument of the right kind with a value that cannot be scored: NaN,
    infinity, fractions, values beyond 32 bits, a 2-D array."""


class MissingColumnError(ArgumentTypeError, KeyError):
    """A table without a column that the call needs (a KeyError, as pandas
    raises for a missing column, and an ArgumentTypeError as before);
    ``columns`` lists the missing ones."""

    def __init__(self, message: str, argument: Optional[str] = None,
                 columns: Tuple[str, ...] = ()) -> None:
        super().__init__(message, argument)
        self.columns = tuple(columns)

    def __str__(self) -> str:  # a KeyError would show its message quoted
        return str(self.args[0])

    def __reduce__(self) -> Any:
        return (type(self), (self.args[0], self.argument, self.columns))


class PositionError(ArgumentValueError):
    """A position that fails a check of the scoring.

    The message begins with one of the four fixed texts, "guess out of
    range", "duplicate guess", "break out of range" or "duplicate break"
    (the guesses are checked first), and goes on with the element, e.g.
    ``guess out of range: guess[1] is 0; positions lie from 1 to last_base - 1 = 9``.
    Indices are 0-based, as Python indexes.

    Attributes: ``argument`` ("guess" or "breaks"), ``status`` (1 to 4, in
    the order above), ``index`` (the element's index in the argument; for a
    duplicate, a tuple of the indices of both elements, the earlier first)
    and ``value``. ``score_many()`` raises it too, with ``index`` the row of
    the table and with ``sequence`` and ``model`` set.
    """

    def __init__(self, message: str, argument: Optional[str], status: int,
                 index: Union[int, Tuple[int, int], None], value: Optional[int],
                 sequence: Optional[str] = None, model: Optional[str] = None) -> None:
        super().__init__(message, argument)
        self.status = status
        self.index = index
        self.value = value
        self.sequence = sequence
        self.model = model

    def __reduce__(self) -> Any:
        return (type(self), (self.args[0], self.argument, self.status, self.index, self.value,
                             self.sequence, self.model))


class MissingModelsWarning(UserWarning):
    """``score_many()`` found (sequence, model) pairs without a row in the
    guesses; ``pairs`` holds them."""

    def __init__(self, message: str, pairs: Any = None) -> None:
        super().__init__(message)
        self.pairs = pairs


def position_condition(x: np.ndarray, argument: str, last_base: int,
                       ruptures_hint: bool = False) -> Optional[PositionError]:
    """The error for the first failed check of the positions x (an int32
    array in the caller's order), in the order the scoring tests them:
    ascending, each position's range before its comparison with the one
    below; None when every position passes."""
    what = "guess" if argument == "guess" else "break"
    order = np.argsort(x, kind="stable")
    xs = x[order].astype(np.int64)
    out = (xs <= 0) | (xs >= last_base)
    dup = np.zeros(len(xs), dtype=bool)
    dup[1:] = xs[1:] == xs[:-1]
    bad = np.flatnonzero(out | dup)
    if not len(bad):
        return None
    first = int(bad[0])
    value = int(xs[first])
    index: Union[int, Tuple[int, int]]
    if out[first]:
        status = 1 if argument == "guess" else 3
        at = int(order[first])
        index = at
        if last_base >= 2:
            where = "positions lie from 1 to last_base - 1 = %d" % (last_base - 1)
        else:
            where = ("with last_base = %d no position is valid (they lie from 1 to "
                     "last_base - 1)" % last_base)
        message = "%s out of range: %s[%d] is %d; %s" % (what, argument, at, value, where)
        if (ruptures_hint and value == last_base and at == len(x) - 1
                and bool(np.all(x[1:] > x[:-1]))):
            message += ("; a ruptures breakpoint list ends with the number of samples, which is "
                        "no break: convert it with seamloss.from_ruptures(), or score ruptures "
                        "lists with seamloss.ruptures.seam_loss(true_bkps, my_bkps)")
    else:
        status = 2 if argument == "guess" else 4
        pair = (int(order[first - 1]), int(order[first]))
        index = pair
        message = "duplicate %s: %s[%d] and %s[%d] are both %d; give each position once" % (
            what, argument, pair[0], argument, pair[1], value)
    return PositionError(message, argument, status, index, value)


def _position_error(status: int, breaks: Any, guess: Any, last_base: int) -> PositionError:
    """Called by the extension when the scoring fails with `status`: the
    error with the offending element, worked out from the caller's
    arguments, which the scoring has not touched."""
    argument = "guess" if status <= 2 else "breaks"
    x = _core.positions(guess if status <= 2 else breaks, argument)
    error = position_condition(x, argument, last_base, ruptures_hint=True)
    if error is None:  # not reachable while this and the scoring agree
        error = PositionError(STATUS_TEXT[status], argument, status, None, None)
    return error


_core._register(ArgumentTypeError, ArgumentValueError, _position_error)
