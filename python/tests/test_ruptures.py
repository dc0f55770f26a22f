"""seamloss.ruptures: ruptures' breakpoint lists taken directly, against
the lists converted by hand and scored by the plain functions."""
import random

import numpy as np
import pytest

import seamloss
from seamloss import ArgumentValueError, ruptures as rs


def random_bkps(rng, n):
    """A ruptures list of a signal of n samples: sorted segment ends, the
    last being n."""
    k = rng.choice([0, 1, 2, 5, 20])
    return sorted(rng.sample(range(1, n), min(k, n - 1))) + [n]


@pytest.mark.parametrize("seed", range(3))
def test_lists_score_as_their_breaks_and_n_samples(seed):
    rng = random.Random(seed)
    for _ in range(300):
        n = rng.choice([1, 2, 3, 10, 300, 10 ** 5])
        t, m = random_bkps(rng, n), random_bkps(rng, n)
        form = rng.choice([list, tuple, np.array])
        breaks, guesses, last = rs.to_positions(form(t), form(m))
        assert breaks.tolist() == t[:-1] and guesses.tolist() == m[:-1] and last == n
        want = seamloss.seam_loss(t[:-1], m[:-1], n)
        assert rs.seam_loss(form(t), form(m)).hex() == want.hex()
        assert rs.error_details(t, m) == seamloss.error_details(t[:-1], m[:-1], n)
        # from_ruptures() gives the same.
        b, lb = seamloss.from_ruptures(t)
        assert b.tolist() == breaks.tolist() and lb == n


@pytest.mark.parametrize("true_bkps, my_bkps, message", [
    # A truth of 300 samples and a prediction of 290 are two signals.
    ([100, 200, 300], [100, 290], "'true_bkps' ends with 300 samples and 'my_bkps' with 290"),
    ([], [100], "'true_bkps' is empty"),
    ([100, 50, 300], [300], "'true_bkps' must be segment ends from 1, strictly increasing, as "
     "ruptures gives them: true_bkps[1] is 50, which comes after true_bkps[0] = 100"),
    ([300], [100, 100, 300], "'my_bkps' must be segment ends from 1, strictly increasing, as "
     "ruptures gives them: my_bkps[1] is 100, which repeats my_bkps[0] = 100"),
    ([300], [0, 300], "'my_bkps' must be segment ends from 1, strictly increasing, as ruptures "
     "gives them: my_bkps[0] is 0"),
])
def test_refused_lists(true_bkps, my_bkps, message):
    for fn in (rs.to_positions, rs.seam_loss, rs.error_details):
        with pytest.raises(ArgumentValueError) as e:
            fn(true_bkps, my_bkps)
        assert str(e.value).startswith(message), str(e.value)


def test_a_raw_ruptures_list_given_to_seam_loss_is_named_as_one():
    with pytest.raises(seamloss.PositionError, match="a ruptures breakpoint list ends with the "
                       "number of samples.*seamloss.ruptures.seam_loss"):
        seamloss.seam_loss([100, 200], [100, 250, 300], 300)


def test_margin_scores_of_ruptures_lists():
    score = getattr(seamloss, "margin_scores", None)
    if score is None:
        pytest.skip("seamloss.margin_scores() is not in this version")
    t, m = [100, 200, 300], [98, 240, 300]
    got = rs.margin_scores(t, m, margin=5)
    want = score([100, 200], [98, 240], 300, margin=5, start=True)
    assert repr(got) == repr(want)
    # Several annotators' lists of one signal.
    both = rs.margin_scores([t, [150, 300]], m, margin=5, start=False)
    assert repr(both) == repr(score([[100, 200], [150]], [98, 240], 300, margin=5, start=False))
    with pytest.raises(ArgumentValueError, match="ends with 300 samples and 'my_bkps' with 290"):
        rs.margin_scores(t, [100, 290])


def test_margin_scores_without_the_companion_scores(monkeypatch):
    monkeypatch.delattr(seamloss, "margin_scores", raising=False)
    with pytest.raises(ImportError, match="needs seamloss.margin_scores"):
        rs.margin_scores([100, 300], [100, 300])
