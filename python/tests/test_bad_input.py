"""Every kind of bad input, refused with the package's own errors, naming
the argument; and the caller's objects never changed."""
import math

import numpy as np
import pytest

import seamloss
from seamloss import ArgumentTypeError, ArgumentValueError, PositionError, SeamLossError

T, V = ArgumentTypeError, ArgumentValueError
OK_B, OK_G, OK_L = [10, 30], [15, 12], 40

# (what is given, as which argument, the error class, the start of its message)
BAD = [
    (["a"], "breaks", T, "'breaks' must hold whole numbers, not str: breaks[0] is 'a'"),
    ("10", "breaks", T, "'breaks' must be a sequence of whole numbers, not a str"),
    (b"\x01", "guess", T, "'guess' must be a sequence of whole numbers, not a bytes"),
    ([True, 2], "guess", T, "'guess' must hold whole numbers, not booleans: guess[0] is True"),
    (np.array([1, 0], dtype=bool), "guess", T, "'guess' must hold whole numbers, not booleans"),
    ([np.True_], "guess", T, "'guess' must hold whole numbers, not booleans"),
    ([1, None], "guess", T, "'guess' must hold whole numbers, not NoneType: guess[1] is None"),
    ([1, [2]], "guess", T, "'guess' must hold whole numbers, not list: guess[1] is [2]"),
    ([1.5], "guess", V, "'guess' must be whole numbers, not fractions: guess[0] is 1.5"),
    (np.array([3, 2.25]), "breaks", V, "'breaks' must be whole numbers, not fractions: breaks[1] is 2.25"),
    ([2, math.nan], "breaks", V, "'breaks' must be whole numbers, not NaN: breaks[1] is nan"),
    (np.array([np.nan]), "guess", V, "'guess' must be whole numbers, not NaN"),
    ([math.inf], "guess", V, "'guess' must be finite whole numbers: guess[0] is inf"),
    (np.array([-np.inf], dtype=np.float32), "guess", V, "'guess' must be finite whole numbers: guess[0] is -inf"),
    ([2 ** 31], "breaks", V, "'breaks' must lie within the 32-bit range, -2147483648 to 2147483647: breaks[0] is 2147483648"),
    ([-2 ** 31 - 1], "breaks", V, "'breaks' must lie within the 32-bit range"),
    ([2 ** 70], "breaks", V, "'breaks' must lie within the 32-bit range"),
    (np.array([5, 2 ** 40]), "guess", V, "'guess' must lie within the 32-bit range, -2147483648 to 2147483647: guess[1] is 1099511627776"),
    (np.array([2 ** 63], dtype=np.uint64), "guess", V, "'guess' must lie within the 32-bit range"),
    # Unsigned 32-bit values above 2^31 - 1 are out of range, not negative.
    (np.array([5, 4294967295], dtype=np.uint32), "guess", V,
     "'guess' must lie within the 32-bit range, -2147483648 to 2147483647: guess[1] is 4294967295"),
    (np.array([2147483648], dtype=np.uint32), "breaks", V,
     "'breaks' must lie within the 32-bit range, -2147483648 to 2147483647: breaks[0] is 2147483648"),
    (np.array([3e9]), "guess", V, "'guess' must lie within the 32-bit range"),
    (np.zeros((2, 2)), "breaks", V, "'breaks' must be one-dimensional, not an array of shape (2, 2)"),
    (np.ma.masked_array([3, 5], mask=[False, True]), "guess", V,
     "'guess' has masked values; give the positions alone (x.compressed())"),
    (np.array(5), "breaks", T, "'breaks' must be a one-dimensional sequence of positions, not a single number"),
    (5, "breaks", T, "'breaks' must be a sequence of positions, not a single int"),
    (5.0, "guess", T, "'guess' must be a sequence of positions, not a single float"),
    ({1: 2}, "breaks", T, "'breaks' must be an ordered sequence of whole numbers"),
    ({1, 2}, "breaks", T, "'breaks' must be an ordered sequence of whole numbers"),
    (np.array(["1"]), "guess", T, "'guess' must hold whole numbers, not strings"),
    (np.array([1 + 2j]), "guess", T, "'guess' must hold whole numbers, not complex numbers"),
    (object(), "guess", T, "'guess' must be a sequence of whole numbers (a list, a tuple or an array), not object"),
    ((x for x in [1]), "guess", T, "'guess' must be a sequence of whole numbers"),
    (None, "last_base", T, "'last_base' must be a single whole number, not None"),
    ("40", "last_base", T, "'last_base' must be a single whole number, not a str"),
    (True, "last_base", T, "'last_base' must be a single whole number, not a boolean"),
    (np.bool_(True), "last_base", T, "'last_base' must be a single whole number, not a boolean"),
    ([40], "last_base", T, "'last_base' must be a single whole number, not a list of length 1"),
    ((40, 41), "last_base", T, "'last_base' must be a single whole number, not a tuple of length 2"),
    (np.array([40]), "last_base", T, "'last_base' must be a single whole number, not an array of size 1"),
    (40.5, "last_base", V, "'last_base' must be a single whole number, not a fraction (40.5)"),
    (math.nan, "last_base", V, "'last_base' must be a single whole number, not NaN"),
    (math.inf, "last_base", V, "'last_base' must be a single whole number, not inf"),
    (2 ** 31, "last_base", V, "'last_base' must be a single whole number within the 32-bit range"),
    (np.int64(2 ** 40), "last_base", V, "'last_base' must be a single whole number within the 32-bit range"),
    (np.float64(1e10), "last_base", V, "'last_base' must be a single whole number within the 32-bit range"),
    (np.uint32(4294967295), "last_base", V, "'last_base' must be a single whole number within the 32-bit range"),
    (-5, "last_base", V, "'last_base' must be 1 or more (the index of the sequence's last base), not -5"),
    (0, "last_base", V, "'last_base' must be 1 or more (the index of the sequence's last base), not 0"),
    (np.int8(-1), "last_base", V, "'last_base' must be 1 or more"),
    (-3.0, "last_base", V, "'last_base' must be 1 or more"),
    # A masked scalar holds a value the caller left out.
    (np.ma.masked_array(1000, mask=True), "last_base", V, "'last_base' is masked; give the last base itself"),
    (np.ma.masked, "last_base", V, "'last_base' is masked"),
]

# Position checks, in the order the scoring tests them: (breaks, guess,
# last_base, status, argument, index, value, message).
FAILED = [
    ([10, 30], [15, 0], 40, 1, "guess", 1, 0,
     "guess out of range: guess[1] is 0; positions lie from 1 to last_base - 1 = 39"),
    ([10, 30], [40, 15], 40, 1, "guess", 0, 40, "guess out of range: guess[0] is 40"),
    ([10, 30], [15, 12, 15], 40, 2, "guess", (0, 2), 15,
     "duplicate guess: guess[0] and guess[2] are both 15; give each position once"),
    ([10, 40], [15], 40, 3, "breaks", 1, 40, "break out of range: breaks[1] is 40"),
    ([30, 10, 30], [15], 40, 4, "breaks", (0, 2), 30,
     "duplicate break: breaks[0] and breaks[2] are both 30; give each position once"),
    # The guesses first; within a list the lowest failure first, a range
    # before a duplicate of the same place.
    ([0], [50], 40, 1, "guess", 0, 50, "guess out of range"),
    ([10], [5, 5, 0], 40, 1, "guess", 2, 0, "guess out of range: guess[2] is 0"),
    ([10], [7, 5, 5, 99], 40, 2, "guess", (1, 2), 5, "duplicate guess"),
    ([10], [], 1, 3, "breaks", 0, 10,
     "break out of range: breaks[0] is 10; with last_base = 1 no position is valid"),
    # A ruptures list, whose last element is the number of samples, is
    # named as one.
    ([100], [100, 300], 300, 1, "guess", 1, 300,
     "guess out of range: guess[1] is 300; positions lie from 1 to last_base - 1 = 299; a "
     "ruptures breakpoint list ends with the number of samples"),
    ([100, 300], [120], 300, 3, "breaks", 1, 300, "break out of range: breaks[1] is 300; "
     "positions lie from 1 to last_base - 1 = 299; a ruptures breakpoint list"),
]


def call_with(arg, value):
    # Messages call the guesses 'guess', as R's conditions do; the keyword
    # is 'guesses'.
    args = {"breaks": OK_B, "guesses": OK_G, "last_base": OK_L}
    args["guesses" if arg == "guess" else arg] = value
    return args


@pytest.mark.parametrize("fn", [seamloss.seam_loss, seamloss.error_details])
@pytest.mark.parametrize("value, arg, cls, message", BAD)
def test_bad_input_is_refused(fn, value, arg, cls, message):
    with pytest.raises(cls) as e:
        fn(**call_with(arg, value))
    assert isinstance(e.value, SeamLossError)
    assert isinstance(e.value, TypeError if cls is T else ValueError)
    assert not isinstance(e.value, PositionError)
    assert e.value.argument == arg
    assert str(e.value).startswith(message), str(e.value)


@pytest.mark.parametrize("fn", [seamloss.seam_loss, seamloss.error_details])
@pytest.mark.parametrize("breaks, guess, last_base, status, arg, index, value, message", FAILED)
def test_failed_checks(fn, breaks, guess, last_base, status, arg, index, value, message):
    for form in (list, np.array):
        with pytest.raises(PositionError) as e:
            fn(form(breaks), form(guess), last_base)
        err = e.value
        assert isinstance(err, ValueError) and isinstance(err, SeamLossError)
        assert (err.status, err.argument, err.index, err.value) == (status, arg, index, value)
        assert str(err).startswith(message), str(err)


def test_a_ruptures_like_value_inside_the_list_gets_no_hint():
    # Only the last element equal to last_base reads as a ruptures list.
    with pytest.raises(PositionError) as e:
        seamloss.seam_loss([10], [40, 15], 40)
    assert "ruptures" not in str(e.value)


def test_arguments_by_keyword_and_their_mistakes():
    assert seamloss.seam_loss(last_base=40, guesses=[15, 12], breaks=[10, 30]) == 2.2
    # The old keyword works, and says it is old.
    for fn in (seamloss.seam_loss, seamloss.error_details):
        with pytest.warns(DeprecationWarning, match=r"\(guess=\.\.\.\) is now .*\(guesses=\.\.\.\)"):
            old = fn([10, 30], guess=[15, 12], last_base=40)
        assert old == fn([10, 30], [15, 12], 40)
    with pytest.raises(TypeError, match="got both 'guesses' and its old name 'guess'"):
        seamloss.seam_loss([10], [1], 40, guess=[2])
    with pytest.raises(TypeError, match="missing required argument 'last_base'"):
        seamloss.error_details([10], [1])
    with pytest.raises(TypeError, match="unexpected keyword argument 'guessed'"):
        seamloss.seam_loss([10], guessed=[1], last_base=40)
    with pytest.raises(TypeError, match="missing required argument 'last_base'"):
        seamloss._core.seam_loss([1], [1])
    with pytest.raises(TypeError, match="unexpected keyword argument 'last.base'"):
        seamloss._core.seam_loss([1], [1], **{"last.base": 3})
    with pytest.raises(TypeError, match="multiple values for argument 'breaks'"):
        seamloss._core.error_details([1], [1], 3, breaks=[2])


def test_the_callers_objects_are_never_changed():
    rng = np.random.default_rng(3)
    for n in (5, 3000):
        b = rng.choice(np.arange(1, 10 * n), n, replace=False).astype(np.int32)
        g = rng.choice(np.arange(1, 10 * n), 2 * n, replace=False)
        for breaks, guess in ((b, g), (b.tolist(), tuple(g.tolist())), (b.astype(float), g[::-1])):
            keep = (np.array(breaks).copy(), np.array(guess).copy())
            seamloss.seam_loss(breaks, guess, 10 * n)
            seamloss.error_details(breaks, guess, 10 * n)
            with pytest.raises(PositionError):
                seamloss.seam_loss(breaks, list(guess) + [0], 10 * n)
            assert np.array_equal(np.array(breaks), keep[0])
            assert np.array_equal(np.array(guess), keep[1])
    # A read-only array is read, not written.
    ro = np.array([30, 10], dtype=np.int32)
    ro.flags.writeable = False
    d = seamloss.error_details(ro, [15, 12], 40)
    assert ro.tolist() == [30, 10] and d.breaks.tolist() == [10, 30]
    assert d.breaks.flags.owndata or d.breaks.base is not ro


def test_none_and_empty_mean_no_positions():
    for empty in (None, [], (), np.array([]), np.array([], dtype=np.int8), range(0)):
        assert seamloss.seam_loss([10, 30], empty, 40) == 2.0
        assert seamloss.seam_loss(empty, [5], 40) == 1.0
    d = seamloss.error_details(None, None, 2)
    assert all(len(v) == 0 for v in d)


def test_other_sequences_numpy_can_read():
    pd = pytest.importorskip("pandas")
    assert seamloss.seam_loss(pd.Series([10, 30]), pd.Series([15.0, 12.0]), np.int16(40)) == 2.2
    assert seamloss.seam_loss(range(10, 31, 20), np.array([15, 12], dtype=">i4"), 40.0) == 2.2
    # A masked array without masked values is its values.
    assert seamloss.seam_loss(np.ma.masked_array([10, 30]), [15, 12], 40) == 2.2
    import array
    assert seamloss.seam_loss(array.array("i", [10, 30]), memoryview(array.array("q", [15, 12])),
                              np.array(40)) == 2.2
    with pytest.raises(T, match="not NAType: breaks.1. is <NA>"):
        seamloss.seam_loss(pd.Series([10, None], dtype="Int64"), [1], 40)


def test_errors_pickle_and_subclass_as_documented():
    import pickle
    with pytest.raises(PositionError) as e:
        seamloss.seam_loss([10], [0], 40)
    again = pickle.loads(pickle.dumps(e.value))
    assert (again.status, again.argument, again.index, again.value, str(again)) == (
        1, "guess", 0, 0, str(e.value))
    assert issubclass(PositionError, ArgumentValueError)
    with pytest.raises(T) as e:
        seamloss.seam_loss([10], [1], None)
    again = pickle.loads(pickle.dumps(e.value))
    assert (type(again), again.argument, str(again)) == (T, "last_base", str(e.value))


def test_a_list_changed_while_it_is_read():
    # A numpy integer of the caller's own may run Python code when read.
    victim = [np.int64(5), 6, 7]

    class Sneaky(np.int64):
        def __index__(self):
            victim.clear()
            return 5

    victim[0] = Sneaky(5)
    with pytest.raises(V, match="^'guess' changed its length while it was read"):
        seamloss.seam_loss([10], victim, 40)
