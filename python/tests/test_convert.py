"""Segmenters' outputs turned into positions, on examples worked by hand.

A signal of 9 samples in three segments of 3, 4 and 2 samples: samples 0-2,
3-6 and 7-8 (0-based). At one sample per base (sample i at base i + 1) the
segments cover bases 1-3, 4-7 and 8-9, so the true breaks are 3 and 7 and
the last base is 9. ruptures' predict() gives the segment ends, exclusive,
ending with the number of samples: [3, 7, 9]. The 0-based index of the
first sample of each new segment is 3 and 7; of the last sample before each
change, 2 and 6."""
import numpy as np
import pytest

import seamloss
from seamloss import ArgumentTypeError, ArgumentValueError

SIGNAL = np.array([0.0, 0, 0, 5, 5, 5, 5, 1, 1])
TRUE_BREAKS = [3, 7]
PROBES = [10, 20, 30, 40, 50, 60, 70, 80, 90]   # the base of each sample


def ruptures_style(signal):
    """What ruptures' predict() returns for a perfect fit, by its documented
    convention: the end (exclusive) of every segment, the last being n."""
    return (np.flatnonzero(np.diff(signal)) + 1).tolist() + [len(signal)]


def test_ruptures_breakpoints():
    bkps = ruptures_style(SIGNAL)
    assert bkps == [3, 7, 9]
    breaks, last_base = seamloss.from_ruptures(bkps)
    assert breaks.tolist() == TRUE_BREAKS and last_base == 9
    assert seamloss.seam_loss(TRUE_BREAKS, breaks, last_base) == 0.0
    assert seamloss.from_ruptures(bkps, n_samples=9)[0].tolist() == TRUE_BREAKS
    # Whole floats are whole numbers here as everywhere.
    assert seamloss.from_ruptures(bkps, n_samples=9.0)[0].tolist() == TRUE_BREAKS
    assert seamloss.from_change_indices([3, 7], n_samples=np.float32(9)).tolist() == TRUE_BREAKS
    # One segment: no breaks.
    assert seamloss.from_ruptures([9])[0].tolist() == []
    # Mapped to the probes' bases: the break after sample 2 is base 30.
    breaks, last_base = seamloss.from_ruptures(np.array(bkps), positions=PROBES)
    assert breaks.tolist() == [30, 70] and last_base == 90


def test_change_indices():
    assert seamloss.from_change_indices([3, 7]).tolist() == TRUE_BREAKS
    assert seamloss.from_change_indices((7, 3), n_samples=9).tolist() == [7, 3]
    assert seamloss.from_change_indices([2, 6], index_of="last_of_segment").tolist() == TRUE_BREAKS
    assert seamloss.from_change_indices([3, 7], positions=PROBES).tolist() == [30, 70]
    assert seamloss.from_change_indices([2, 6], positions=PROBES,
                                        index_of="last_of_segment").tolist() == [30, 70]
    assert seamloss.from_change_indices([]).tolist() == []


def test_off_by_one_is_a_worse_score_not_an_error():
    # Reading ruptures' ends as the last sample of the segment (0-based)
    # shifts every guess a base high.
    wrong = seamloss.from_change_indices([3, 7], index_of="last_of_segment")
    assert wrong.tolist() == [4, 8]
    assert seamloss.seam_loss(TRUE_BREAKS, wrong, 9) > 0


@pytest.mark.parametrize("call, cls, message", [
    (lambda: seamloss.from_ruptures([]), ArgumentValueError, "'bkps' is empty"),
    (lambda: seamloss.from_ruptures([7, 3, 9]), ArgumentValueError, "'bkps' must be segment ends"),
    # The culprit is named, wherever it lies.
    (lambda: seamloss.from_ruptures(list(range(1, 500)) + [498, 600]), ArgumentValueError,
     "'bkps' must be segment ends from 1, strictly increasing, as ruptures gives them: "
     "bkps[499] is 498, which comes after bkps[498] = 499"),
    (lambda: seamloss.from_ruptures([3, 7, 7, 9]), ArgumentValueError,
     "'bkps' must be segment ends from 1, strictly increasing, as ruptures gives them: "
     "bkps[2] is 7, which repeats bkps[1] = 7"),
    (lambda: seamloss.from_ruptures([0, 7, 9]), ArgumentValueError,
     "'bkps' must be segment ends from 1, strictly increasing, as ruptures gives them: bkps[0] is 0"),
    (lambda: seamloss.from_ruptures([3, 7, 9], n_samples=9.5), ArgumentValueError,
     "'n_samples' must be a single whole number, not a fraction"),
    (lambda: seamloss.from_ruptures([3, 7, 9], n_samples=0), ArgumentValueError,
     "'n_samples' must be 1 or more (the number of samples), not 0"),
    (lambda: seamloss.from_change_indices([3, 5, 3]), ArgumentValueError,
     "'indices' gives 3 twice (indices[0] and indices[2]); a change is one break"),
    (lambda: seamloss.from_ruptures([3, 7, 9], positions=[1, 2, 3, 4, 5, 5, 7, 8, 9]),
     ArgumentValueError, "'positions' must be bases from 1, strictly increasing: positions[5] "
     "is 5, after positions[4] = 5"),
    (lambda: seamloss.guesses_table({"a": [3, 9], "b": [4, 10]}, sequence="s", ruptures=True),
     ArgumentValueError, "models['s']['b'] ends with 10 samples but models['s']['a'] with 9"),
    (lambda: seamloss.guesses_table({"a": [9, 3]}, sequence="s", ruptures=True),
     ArgumentValueError, "'models['s']['a']' must be segment ends from 1, strictly increasing"),
    (lambda: seamloss.from_ruptures([3, 7, 9], n_samples=10), ArgumentValueError,
     "'bkps' ends with 9, not with the number of samples 10"),
    (lambda: seamloss.from_ruptures([3, 7.5, 9]), ArgumentValueError,
     "'bkps' must be whole numbers, not fractions"),
    (lambda: seamloss.from_ruptures([3, 7, 9], positions=PROBES[:5]), ArgumentValueError,
     "'positions' has 5 elements for 9 samples"),
    (lambda: seamloss.from_ruptures([3, 7, 9], positions=PROBES[::-1]), ArgumentValueError,
     "'positions' must be bases from 1, strictly increasing"),
    (lambda: seamloss.from_change_indices([0]), ArgumentValueError,
     "'indices' holds 0, which leaves no sample before the change"),
    (lambda: seamloss.from_change_indices([8], n_samples=9, index_of="last_of_segment"),
     ArgumentValueError, "'indices' holds 8, which leaves no sample after the change in 9"),
    (lambda: seamloss.from_change_indices([3], index_of="first"), ArgumentValueError,
     "'index_of' must be"),
    (lambda: seamloss.from_change_indices([True]), ArgumentTypeError,
     "'indices' must hold whole numbers, not booleans"),
    (lambda: seamloss.from_change_indices([3], n_samples="9"), ArgumentTypeError,
     "'n_samples' must be a single whole number, not a str"),
    (lambda: seamloss.guesses_table([1, 2]), ArgumentTypeError, "'models' must be a dict"),
    (lambda: seamloss.guesses_table({"a": [1]}), ArgumentValueError, "'models' holds the models "
     "of one sequence: give its name as 'sequence'"),
    (lambda: seamloss.guesses_table({"s": {"a": [1]}}, sequence="s"), ArgumentValueError,
     "'models' names its sequences"),
])
def test_refusals(call, cls, message):
    with pytest.raises(cls) as e:
        call()
    assert str(e.value).startswith(message), str(e.value)


def test_guesses_table_forms():
    pd = pytest.importorskip("pandas")
    one = seamloss.guesses_table({"a": [30, 10], "none": []}, sequence="chr1")
    assert one.to_dict("list") == {"sequence": ["chr1"] * 3, "model": ["a", "a", "none"],
                                   "position": [10, 30, pd.NA]}
    study = seamloss.guesses_table({"chr1": {2: np.array([5, 1])}, "chr2": {2: None}})
    assert study.model.tolist() == [2, 2, 2] and study.position.isna().tolist() == [False, False, True]
    # ruptures' lists: the number of samples is no guess; a list of it
    # alone is a model without guesses.
    rup = seamloss.guesses_table({"chr1": {"a": [3, 7, 9], "b": [9]}}, ruptures=True)
    assert rup.to_dict("list") == {"sequence": ["chr1"] * 3, "model": ["a", "a", "b"],
                                   "position": [3, 7, pd.NA]}
