"""The library against the reference model, bit for bit, on seeded random
and adversarial cases, in every form of input the package takes."""
import random

import numpy as np
import pytest

import seamloss
from seamloss import _core
from cases import hand_cases, random_cases
from reference_model import score

FIELDS = ("breaks", "guess", "false_positive", "false_negative", "imprecision",
          "guess_unidentified", "left", "right")


def bits(x):
    return float(x).hex()


def check(breaks, guess, last_base, forms=(list,)):
    expected = score(breaks, guess, last_base)
    for form in forms:
        b, g = form(breaks), form(guess)
        if expected[0] == "ok":
            total = seamloss.seam_loss(b, g, last_base)
            assert bits(total) == bits(expected[1]), (breaks, guess, last_base)
            d = seamloss.error_details(b, g, last_base)
            assert d._fields == FIELDS
            for f in FIELDS:
                got = getattr(d, f)
                assert got.dtype == (np.int32 if f in ("breaks", "guess", "left", "right")
                                     else np.float64)
                assert [bits(v) for v in got.tolist()] == [bits(v) for v in expected[2][f]], f
            assert bits(d.total()) == bits(total)
        else:
            _, status, argument, index, value = expected
            for fn in (seamloss.seam_loss, seamloss.error_details):
                with pytest.raises(seamloss.PositionError) as e:
                    fn(b, g, last_base)
                err = e.value
                assert (err.status, err.argument, err.index, err.value) == (
                    status, argument, index, value), (breaks, guess, last_base)
                assert str(err).startswith(seamloss._errors.STATUS_TEXT[status] + ":")


FORMS = (list, tuple, lambda x: np.array(x, dtype=np.int64),
         lambda x: np.array(x, dtype=np.float64), lambda x: np.array(x, dtype=">i8"),
         lambda x: np.array(x, dtype=np.int64)[::-1][::-1],
         lambda x: np.repeat(np.array(x, dtype=np.int64), 2)[::2],
         lambda x: np.array(x, dtype=object))


def test_hand_cases_in_every_form():
    for breaks, guess, last_base in hand_cases():
        check(breaks, guess, last_base, FORMS)


@pytest.mark.parametrize("seed", range(8))
def test_random_and_adversarial(seed):
    for breaks, guess, last_base in random_cases(seed, 2500):
        check(breaks, guess, last_base)


def test_shuffled_copies_score_the_same():
    rng = random.Random(99)
    for breaks, guess, last_base in random_cases(100, 400):
        b, g = breaks[:], guess[:]
        rng.shuffle(b)
        rng.shuffle(g)
        if score(breaks, guess, last_base)[0] == "ok":
            assert bits(seamloss.seam_loss(b, g, last_base)) == bits(
                seamloss.seam_loss(breaks, guess, last_base))


def test_small_dtypes():
    for dtype in (np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.uint64,
                  np.float16, np.float32, np.longdouble):
        b = np.array([30, 10], dtype=dtype)
        g = np.array([15, 12], dtype=dtype)
        assert seamloss.seam_loss(b, g, 40) == seamloss.seam_loss([30, 10], [15, 12], 40)
    assert seamloss.seam_loss([np.int16(30), np.float32(10.0)], (np.uint8(15), 12.0), 40.0) == \
        seamloss.seam_loss([30, 10], [15, 12], 40)


@pytest.mark.parametrize("n", [1500, 2100, 5000])
def test_large_lists_past_the_sort_and_release_thresholds(n):
    # Above the thresholds the copies are radix sorted and the GIL released;
    # the results are those of the reference and of the core's own sort.
    rng = random.Random(n)
    last_base = 50 * n
    breaks = rng.sample(range(1, last_base), n // 50 if n > 2500 else n)
    guess = rng.sample(range(1, last_base), n)
    if n <= 2100:
        check(breaks, guess, last_base, (list, lambda x: np.array(x, dtype=np.int32)))
    old = _core._set_sort_above(10 ** 9)
    try:
        plain = seamloss.seam_loss(breaks, guess, last_base)
        plain_d = seamloss.error_details(breaks, guess, last_base)
    finally:
        _core._set_sort_above(old)
    assert bits(seamloss.seam_loss(breaks, guess, last_base)) == bits(plain)
    d = seamloss.error_details(breaks, guess, last_base)
    for f in FIELDS:
        assert np.array_equal(getattr(d, f), getattr(plain_d, f))
    # A failing check above the thresholds names the same element.
    with pytest.raises(seamloss.PositionError) as e:
        seamloss.seam_loss(breaks, guess + [guess[7]], last_base)
    assert e.value.index == (7, n) and e.value.status == 2


def test_radix_sort_of_negative_and_extreme_values():
    # Values that fail the range check still sort: the first failure named
    # is the lowest value.
    rng = random.Random(5)
    g = [rng.randrange(-2 ** 31, 2 ** 31) for _ in range(3000)]
    lowest = min(range(len(g)), key=lambda i: (g[i], i))
    with pytest.raises(seamloss.PositionError) as e:
        seamloss.error_details([], g, 10)
    assert e.value.index == lowest and e.value.value == g[lowest]
