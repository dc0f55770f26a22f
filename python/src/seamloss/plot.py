"""Pictures of a scoring (matplotlib, which is optional): one sequence's
signal, true breaks, their regions and the guesses, each coloured by what
it counts as, as the R package's ``plotSequence()`` draws them; and a model
path's error split into its components, as ``plotModelPath()`` draws it."""
from typing import TYPE_CHECKING, Any, Dict, Optional, Sequence, Tuple

import numpy as np

from . import _core
from ._errors import ArgumentTypeError, ArgumentValueError, MissingColumnError
from ._scoring import Positions, WholeNumber, error_details

if TYPE_CHECKING:  # pragma: no cover
    import matplotlib.axes
    import pandas

__all__ = ["plot_sequence", "plot_model_path", "guess_kinds"]

COLOURS = {"detection": "#1B9E77", "false_positive": "#D95F02", "unidentified": "#7570B3"}
COMPONENT_COLOURS = ("#D95F02", "#7570B3", "#E6AB02", "#A6761D")
COMPONENTS = ("false_positive", "false_negative", "imprecision", "guess_unidentified")
_SHADES = ("#EDEDED", "#D6D6D6")


def _pyplot(what: str) -> Any:
    try:
        import matplotlib.pyplot as plt
    except ImportError:
        raise ImportError("%s needs matplotlib, which is not installed (Debian: apt-get install "
                          "python3-matplotlib)" % what) from None
    return plt


def guess_kinds(breaks: Positions, guesses: Positions, last_base: WholeNumber
                ) -> Tuple[np.ndarray, np.ndarray]:
    """What each guess counts as, in the order of the sorted guesses.

    Parameters
    ----------
    breaks, guesses, last_base
        As for ``seam_loss()``.

    Returns
    -------
    guesses : numpy.ndarray
        The sorted guesses (int32).
    kinds : numpy.ndarray
        Per guess ``"detection"`` (the guess of its break's region nearest to
        the break, which defines the imprecision; on a tie the lower),
        ``"false_positive"`` (another guess of the region) or
        ``"unidentified"`` (a guess in no region).

    Raises
    ------
    PositionError, ArgumentTypeError, ArgumentValueError
        As ``seam_loss()`` raises them.

    Examples
    --------
    >>> guess_kinds([10, 30], [15, 12], 40)[1].tolist()
    ['detection', 'false_positive']
    """
    d = error_details(breaks, guesses, last_base)
    g = d.guess.astype(np.int64)
    kinds = np.full(len(g), "unidentified", dtype=object)
    if len(d.breaks) and len(g):
        region = np.searchsorted(d.left.astype(np.int64), g, side="right") - 1
        b = d.breaks.astype(np.int64)[region]
        left = d.left.astype(np.int64)[region]
        right = d.right.astype(np.int64)[region]
        with np.errstate(divide="ignore", invalid="ignore"):
            dist = np.where(g < b, (b - g) / np.maximum(b - left, 1),
                            np.where(g == b, 0.0, (g - b) / np.maximum(right - b, 1)))
        order = np.lexsort((g, dist, region))
        first = np.ones(len(order), dtype=bool)
        first[1:] = region[order][1:] != region[order][:-1]
        kinds[:] = "false_positive"
        kinds[order[first]] = "detection"
    return d.guess, kinds.astype(str)


def plot_sequence(breaks: Positions, guesses: Positions, last_base: WholeNumber,
                  signal: Optional[Sequence[float]] = None, positions: Positions = None, *,
                  first_base: WholeNumber = 1, ax: "Optional[matplotlib.axes.Axes]" = None,
                  title: Optional[str] = None, legend: bool = True,
                  colours: Optional[Dict[str, str]] = None) -> "matplotlib.axes.Axes":
    """One sequence drawn: its signal, the true breaks with their regions,
    and the guesses coloured by what they count as.

    Parameters
    ----------
    breaks, guesses, last_base
        As for ``seam_loss()``: positions lie from ``first_base`` to
        ``last_base - 1``.
    signal : sequence of float, optional
        The values, one per base from ``first_base`` to ``last_base``, or one
        per element of ``positions``.
    positions : sequence of whole numbers, optional
        The base of each value of ``signal``.
    first_base : int
        The first base of the sequence (1 by default); the scoring takes the
        positions as shifted to start at 1, as ``score_many()`` does.
    ax : matplotlib.axes.Axes, optional
        Where to draw; a new figure's axes by default.
    title : str, optional
        The title.
    legend : bool
        Whether to draw the legend (in a band above the data).
    colours : dict, optional
        The colours of ``"detection"``, ``"false_positive"`` and
        ``"unidentified"`` guesses.

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on.

    Raises
    ------
    ImportError
        Without matplotlib.
    ArgumentTypeError, ArgumentValueError, PositionError
        Bad positions (as ``seam_loss()`` refuses them), a ``signal`` of the
        wrong length, ``positions`` outside the sequence.

    Notes
    -----
    A break at ``p`` is drawn between bases ``p`` and ``p + 1``; a missed
    break (a false negative) in red. Each region is shaded, alternately.

    Examples
    --------
    >>> import matplotlib
    >>> matplotlib.use("Agg")
    >>> ax = plot_sequence([30, 70], [28, 50, 71], 100, signal=[0.0] * 30 + [2.0] * 40 + [1.0] * 30)
    >>> ax.get_xlabel()
    'base'
    """
    plt = _pyplot("plot_sequence()")
    n = int(_core.last_base(last_base))
    fb = int(_core.last_base(first_base))
    if fb > n:
        raise ArgumentValueError("'first_base' (%d) must not exceed 'last_base' (%d): the sequence "
                                 "runs from its first base to its last" % (fb, n), "first_base")
    off = fb - 1
    b = _core.positions(breaks, "breaks").astype(np.int64)
    g = _core.positions(guesses, "guess").astype(np.int64)
    if off:
        for x, name in ((g, "guess"), (b, "breaks")):
            low = np.flatnonzero(x < fb)
            if len(low):
                from ._errors import PositionError
                i = int(low[0])
                raise PositionError("%s out of range: %s[%d] is %d; positions lie from "
                                    "first_base = %d to last_base - 1 = %d" % (
                                        "guess" if name == "guess" else "break", name, i, x[i],
                                        fb, n - 1), name, 1 if name == "guess" else 3, i,
                                    int(x[i]))
    d = error_details(b - off, g - off, n - off)
    gs, kinds = guess_kinds(b - off, g - off, n - off)
    gs = gs.astype(np.int64) + off
    bd = {"position": d.breaks.astype(np.int64) + off, "left": d.left.astype(np.int64) + off,
          "right": d.right.astype(np.int64) + off, "missed": d.false_negative > 0}
    col = dict(COLOURS, **(colours or {}))
    unknown = set(col) - set(COLOURS)
    if unknown:
        raise ArgumentValueError("'colours' names %s; it takes 'detection', 'false_positive' and "
                                 "'unidentified'" % ", ".join(sorted(map(repr, unknown))),
                                 "colours")
    y = None
    if signal is not None:
        y = np.asarray(signal, dtype=np.float64)
        if y.ndim != 1:
            raise ArgumentValueError("'signal' must be one-dimensional", "signal")
        if positions is None:
            if len(y) != n - fb + 1:
                raise ArgumentValueError(
                    "'signal' must hold one value per base, %d values (or give 'positions', the "
                    "base of each value), not %d" % (n - fb + 1, len(y)), "signal")
            x = np.arange(fb, n + 1)
        else:
            x = _core.positions(positions, "positions").astype(np.int64)
            if len(x) != len(y):
                raise ArgumentValueError("'positions' must give the base of each value of "
                                         "'signal': %d values, not %d" % (len(y), len(x)),
                                         "positions")
            if len(x) and (x.min() < fb or x.max() > n or np.any(np.diff(x) <= 0)):
                raise ArgumentValueError("'positions' must be increasing bases from %d to "
                                         "last_base = %d" % (fb, n), "positions")
    elif positions is not None:
        raise ArgumentTypeError("'positions' gives the bases of 'signal', which is missing",
                                "positions")
    if ax is None:
        ax = plt.figure(figsize=(9, 3.5)).add_subplot()
    finite = y[np.isfinite(y)] if y is not None else np.zeros(0)
    lo, hi = (float(finite.min()), float(finite.max())) if len(finite) else (0.0, 1.0)
    if hi == lo:
        lo, hi = lo - 0.5, hi + 0.5
    top = hi + 0.3 * (hi - lo) if legend else hi
    for k in range(len(bd["position"])):
        ax.axvspan(bd["left"][k] - 0.5, bd["right"][k] + 0.5, ymax=(hi - lo) / (top - lo),
                   color=_SHADES[k % 2], lw=0, zorder=0)
    if len(finite):
        ax.plot(x, y, ".", ms=3, color="#404040", zorder=2)
    handles = []
    for k in range(len(bd["position"])):
        ax.plot([bd["position"][k] + 0.5] * 2, [lo, hi], lw=2, zorder=3,
                color="#E41A1C" if bd["missed"][k] else "black")
    for p, kind in zip(gs.tolist(), kinds.tolist()):
        ax.plot([p + 0.5] * 2, [lo, hi], ls="--", lw=2, color=col[kind], zorder=4)
        ax.plot([p + 0.5], [hi], "v", color=col[kind], zorder=5)
    if legend:
        from matplotlib.lines import Line2D
        from matplotlib.patches import Patch
        if len(bd["position"]):
            handles.append(Patch(color=_SHADES[1], label="region of a break"))
        if (~bd["missed"]).any():
            handles.append(Line2D([], [], color="black", lw=2, label="true break"))
        if bd["missed"].any():
            handles.append(Line2D([], [], color="#E41A1C", lw=2,
                                  label="missed break (false negative)"))
        for kind in ("detection", "false_positive", "unidentified"):
            if kind in kinds:
                handles.append(Line2D([], [], color=col[kind], lw=2, ls="--",
                                      label="guess: " + kind.replace("_", " ")))
        if handles:
            ax.legend(handles=handles, loc="upper center", ncol=3, frameon=False, fontsize=8)
    ax.set_xlim(fb - 0.5, n + 0.5)
    ax.set_ylim(lo, top)
    ax.set_xlabel("base")
    ax.set_ylabel("signal" if y is not None else "")
    if y is None:
        ax.set_yticks([])
    if title is not None:
        ax.set_title(title)
    return ax


def plot_model_path(scores: "pandas.DataFrame", x: str = "n_guesses", *, even: bool = False,
                    ax: "Optional[matplotlib.axes.Axes]" = None,
                    title: str = "Error of each model", legend: bool = True
                    ) -> "matplotlib.axes.Axes":
    """A model path's error: per model a bar of its components stacked
    (false positives, false negatives, imprecision, unidentified guesses),
    the total as a line, and the least-error model marked.

    Parameters
    ----------
    scores : pandas.DataFrame
        One row per model with the columns of ``score_many()``'s
        ``by_model`` (or ``by_sequence`` rows of one sequence): the
        components, ``total`` and the column ``x``.
    x : str
        The column along which the models lie (the number of guesses by
        default, or a penalty, a number of breaks).
    even : bool
        Place the models evenly, in the order of ``x``, labelled by it.
    ax : matplotlib.axes.Axes, optional
        Where to draw; a new figure's axes by default.
    title : str
        The title.
    legend : bool
        Whether to draw the legend.

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on.

    Raises
    ------
    ImportError
        Without matplotlib.
    MissingColumnError
        A column it needs is missing.
    ArgumentValueError
        No rows, scores that are not finite numbers, ``x`` with a value
        twice (two model paths at once).

    Examples
    --------
    >>> import matplotlib
    >>> matplotlib.use("Agg")
    >>> import pandas as pd
    >>> breaks = pd.DataFrame({"sequence": ["s"] * 2, "position": [30, 70]})
    >>> guesses = guesses_table({k: [30, 70, 50][:k] for k in (1, 2, 3)}, sequence="s")
    >>> ax = plot_model_path(score_many(breaks, guesses, 100).by_model, x="model")
    >>> ax.get_ylabel()
    'error'
    """
    plt = _pyplot("plot_model_path()")
    from ._scoring import _pandas
    pd = _pandas("plot_model_path()")
    if not isinstance(scores, pd.DataFrame):
        raise ArgumentTypeError("'scores' must be a DataFrame, such as score_many()'s by_model, "
                                "not %s" % type(scores).__name__, "scores")
    if not isinstance(x, str):
        raise ArgumentTypeError("'x' must be the name of one column of 'scores'", "x")
    need = [c for c in (x,) + COMPONENTS + ("total",) if c not in scores.columns]
    if need:
        raise MissingColumnError("'scores' must have the columns %s; missing: %s" % (
            ", ".join("'%s'" % c for c in (x,) + COMPONENTS + ("total",)),
            ", ".join("'%s'" % c for c in need)), "scores", tuple(need))
    if not len(scores):
        raise ArgumentValueError("'scores' has no rows to plot", "scores")
    for c in COMPONENTS + ("total",):
        v = pd.to_numeric(scores[c], errors="coerce").to_numpy(dtype=np.float64)
        bad = np.flatnonzero(~np.isfinite(v))
        if len(bad):
            raise ArgumentValueError("'scores' column '%s' must be finite numbers; row %d holds "
                                     "%r" % (c, int(bad[0]), scores[c].iloc[int(bad[0])]),
                                     "scores")
    at = scores[x]
    if at.duplicated().any():
        raise ArgumentValueError("'scores' column '%s' has the value %r twice; plot one model "
                                 "path at a time" % (x, at[at.duplicated()].iloc[0]), "scores")
    numeric = pd.api.types.is_numeric_dtype(at) and not pd.api.types.is_bool_dtype(at)
    order = np.argsort(at.to_numpy(), kind="stable") if numeric else np.arange(len(at))
    labels = at.to_numpy()[order]
    evenly = even or not numeric
    pos = np.arange(len(order), dtype=np.float64) if evenly else labels.astype(np.float64)
    width = 0.8 * (float(np.min(np.diff(pos))) if len(pos) > 1 else 1.0)
    if ax is None:
        ax = plt.figure(figsize=(7, 4)).add_subplot()
    bottom = np.zeros(len(order))
    for c, colour in zip(COMPONENTS, COMPONENT_COLOURS):
        h = scores[c].to_numpy(dtype=np.float64)[order]
        ax.bar(pos, h, width=width, bottom=bottom, color=colour, label=c.replace("_", " "))
        bottom += h
    total = scores["total"].to_numpy(dtype=np.float64)[order]
    ax.plot(pos, total, "-o", color="black", ms=4, label="total")
    best = int(np.argmin(total))
    ax.plot([pos[best]], [total[best]], "o", ms=10, mfc="none", mec="#E41A1C", mew=2,
            label="least error")
    if evenly:
        ax.set_xticks(pos)
        ax.set_xticklabels([str(v) for v in labels], rotation=90 if len(pos) > 12 else 0)
    ax.set_xlabel("" if evenly and x == "n_guesses" else (
        "number of guessed breaks" if x == "n_guesses" else x))
    ax.set_ylabel("error")
    ax.set_ylim(0, max(float(total.max()), 1.0) * (1.35 if legend else 1.05))
    if title:
        ax.set_title(title)
    if legend:
        ax.legend(loc="upper center", ncol=3, frameon=False, fontsize=8)
    return ax
