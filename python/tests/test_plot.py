"""seamloss.plot: what each guess counts as (against a scan of the regions
written here), and the pictures drawn with what they show."""
import random

import numpy as np
import pytest

import seamloss
from seamloss import ArgumentTypeError, ArgumentValueError, PositionError
from seamloss.plot import guess_kinds

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def kinds_by_scan(breaks, guesses, last_base):
    """Per sorted guess: unidentified outside every region; in a region, the
    one nearest its break (as the imprecision measures it; the lower on a
    tie) a detection, the others false positives."""
    d = seamloss.error_details(breaks, guesses, last_base)
    out = []
    for x in d.guess.tolist():
        owner = [j for j in range(len(d.breaks)) if d.left[j] <= x <= d.right[j]]
        if not owner:
            out.append("unidentified")
            continue
        j = owner[0]
        b, lo, hi = int(d.breaks[j]), int(d.left[j]), int(d.right[j])

        def dist(v):
            return (b - v) / (b - lo) if v < b else 0.0 if v == b else (v - b) / (hi - b)

        mine = [v for v in d.guess.tolist() if lo <= v <= hi]
        best = min(mine, key=lambda v: (dist(v), v))
        assert dist(best) == d.imprecision[j]
        out.append("detection" if x == best else "false_positive")
    return out


def test_guess_kinds_against_a_scan():
    rng = random.Random(4)
    for _ in range(400):
        last = rng.choice([2, 5, 20, 200])
        b = rng.sample(range(1, last), min(rng.choice([0, 1, 2, 4]), last - 1))
        g = rng.sample(range(1, last), min(rng.choice([0, 1, 3, 8]), last - 1))
        got_g, kinds = guess_kinds(b, g, last)
        assert got_g.tolist() == sorted(g)
        assert kinds.tolist() == kinds_by_scan(b, g, last), (b, g, last)


def test_the_sequence_picture():
    sig = [0.0] * 30 + [2.0] * 40 + [1.0] * 30
    ax = seamloss.plot_sequence([30, 70], [28, 35], 100, signal=sig, title="s")
    # A shaded region per break; a line per break and per guess, drawn
    # between bases; the legend names what is there.
    assert len(ax.patches) == 2
    xs = sorted(line.get_xdata()[0] for line in ax.lines if len(line.get_xdata()) == 2)
    assert xs == [28.5, 30.5, 35.5, 70.5]
    labels = [t.get_text() for t in ax.get_legend().get_texts()]
    assert labels == ["region of a break", "true break", "missed break (false negative)",
                      "guess: detection", "guess: false positive"]
    assert ax.get_xlim() == (0.5, 100.5) and ax.get_title() == "s"
    plt.close("all")
    # From a first base: drawn on the user's bases, scored as shifted.
    ax = seamloss.plot_sequence([1898], [1890], 1970, first_base=1871)
    assert ax.get_xlim() == (1870.5, 1970.5) and ax.get_legend() is not None
    plt.close("all")


@pytest.mark.parametrize("kwargs, cls, message", [
    (dict(signal=[1.0] * 5), ArgumentValueError, "'signal' must hold one value per base, 100"),
    (dict(positions=[1, 2]), ArgumentTypeError, "'positions' gives the bases of 'signal'"),
    (dict(signal=[1.0, 2.0], positions=[5, 3]), ArgumentValueError,
     "'positions' must be increasing bases from 1 to last_base = 100"),
    (dict(first_base=40), PositionError, "break out of range: breaks[0] is 30; positions lie "
     "from first_base = 40"),
    (dict(colours={"detected": "red"}), ArgumentValueError, "'colours' names 'detected'"),
])
def test_sequence_picture_refusals(kwargs, cls, message):
    with pytest.raises(cls) as e:
        seamloss.plot_sequence([30, 70], [50], 100, **kwargs)
    assert str(e.value).startswith(message), str(e.value)


def test_the_model_path_picture():
    pd = pytest.importorskip("pandas")
    breaks = pd.DataFrame({"sequence": ["s"] * 2, "position": [30, 70]})
    guesses = seamloss.guesses_table({k: [30, 70, 50, 10][:k] for k in (1, 2, 3, 4)},
                                     sequence="s")
    bm = seamloss.score_many(breaks, guesses, 100).by_model
    ax = seamloss.plot_model_path(bm, x="model")
    # Four stacked components per model; the least-error model marked.
    assert len(ax.patches) == 4 * 4
    marked = [line for line in ax.lines if line.get_label() == "least error"][0]
    assert marked.get_xdata().tolist() == [2.0] and marked.get_ydata().tolist() == [0.0]
    plt.close("all")
    with pytest.raises(KeyError, match="missing: 'penalty'"):
        seamloss.plot_model_path(bm, x="penalty")
    with pytest.raises(ArgumentValueError, match="has no rows"):
        seamloss.plot_model_path(bm.iloc[:0], x="model")
    with pytest.raises(ArgumentValueError, match="'scores' column 'n_guesses' has the value"):
        seamloss.plot_model_path(pd.concat([bm, bm]), x="n_guesses")
