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
import numpy as np

from . import _core
from ._errors import ArgumentTypeError, ArgumentValueError


def _indices(x, name):
    """A 1-D list of whole numbers as int64, refused as the scoring refuses
    positions (booleans, text, NaN, fractions, 2-D ...)."""
    return _core.positions(x, name).astype(np.int64)


def _map(samples_before, positions, n_samples, name):
    """Breaks after the given 0-based samples, as bases."""
    if positions is None:
        return samples_before + 1
    pos = _indices(positions, "positions")
    if n_samples is not None and len(pos) != n_samples:
        raise ArgumentValueError("'positions' has %d elements for %d samples; give the base of "
                                 "every sample" % (len(pos), n_samples), "positions")
    if len(pos) and (pos[0] < 1 or np.any(np.diff(pos) <= 0)):
        raise ArgumentValueError("'positions' must be bases from 1, strictly increasing",
                                 "positions")
    if len(samples_before) and samples_before.max() >= len(pos):
        raise ArgumentValueError("%s refers to sample %d, beyond the %d of 'positions'" % (
            name, int(samples_before.max()), len(pos)), "positions")
    return pos[samples_before]


def _check_n(n_samples):
    if n_samples is None:
        return None
    if isinstance(n_samples, (bool, np.bool_)) or not isinstance(n_samples, (int, np.integer)):
        raise ArgumentTypeError("'n_samples' must be a whole number, not %s" % type(
            n_samples).__name__, "n_samples")
    return int(n_samples)


def from_ruptures(bkps, n_samples=None, positions=None):
    """Breaks from ruptures' breakpoint list.

    ``bkps`` is what ruptures' ``predict()`` returns: the end index
    (exclusive) of every segment, increasing, the last being the number of
    samples. Every element but the last is a break as it stands: the
    segment ending before index ``b`` has its last sample, ``b - 1``
    (0-based), at base ``b``. With ``positions``, the break is
    ``positions[b - 1]``.

    Returns ``(breaks, last_base)``: an int32 array of breaks for
    ``seam_loss()``, and the last base, ``bkps[-1]`` (the number of samples)
    or ``positions[-1]``. ``n_samples``, when given, must equal
    ``bkps[-1]``.

    >>> from_ruptures([100, 250, 400])
    (array([100, 250], dtype=int32), 400)
    """
    n = _check_n(n_samples)
    b = _indices(bkps, "bkps")
    if not len(b):
        raise ArgumentValueError("'bkps' is empty; ruptures' breakpoint lists end with the "
                                 "number of samples", "bkps")
    if np.any(np.diff(b) <= 0) or b[0] < 1:
        raise ArgumentValueError("'bkps' must be segment ends from 1, strictly increasing, as "
                                 "ruptures gives them: %s" % b.tolist()[:10], "bkps")
    if n is not None and b[-1] != n:
        raise ArgumentValueError("'bkps' ends with %d, not with the number of samples %d; "
                                 "ruptures' lists end with the number of samples" % (b[-1], n),
                                 "bkps")
    ends = b[:-1] - 1
    breaks = _map(ends, positions, int(b[-1]), "'bkps'")
    last = int(b[-1]) if positions is None else int(_indices(positions, "positions")[-1])
    return breaks.astype(np.int32), last


def from_change_indices(indices, n_samples=None, positions=None, index_of="first_of_segment"):
    """Breaks from 0-based change indices.

    ``index_of="first_of_segment"`` (the default): each index is the 0-based
    index of the first sample of a new segment; the break is the index
    itself (the previous segment's last sample, index ``c - 1``, lies at base
    ``c``), or ``positions[c - 1]``. ``index_of="last_of_segment"``: each
    index is the 0-based index of the last sample before the change; the
    break is ``c + 1``, or ``positions[c]``.

    The indices may come in any order; ``n_samples``, when given, bounds
    them (a change index must leave a sample on either side). Returns an
    int32 array of breaks for ``seam_loss()``; the last base is
    ``n_samples`` (or ``positions[-1]``).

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
    return _map(before, positions, n, "'indices'").astype(np.int32)


def guesses_table(models, sequence=None):
    """The long guess table of score_many() from positions held in dicts.

    ``models`` is either the models of one sequence, ``{model: positions}``
    (give ``sequence``, the sequence's name), or a study,
    ``{sequence: {model: positions}}``. Positions are anything seam_loss()
    takes; None or an empty list is a model without guesses, written as one
    row whose position is missing, so that score_many() scores it (every
    break a false negative) instead of reporting it missing.

    Returns a pandas DataFrame with columns ``sequence``, ``model`` and
    ``position`` (pandas' nullable Int64), one row per guess, in the order of
    the dicts and, within a model, ascending.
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
        for m, g in ms.items():
            p = np.sort(_core.positions(g, "models[%r][%r]" % (s, m)))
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
