#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_scoring into tests/hardening/fuzz/corpus/.

Each seed is one case in the byte format that fuzz_scoring.cpp decodes. The
files are committed; run this again only to change the seeds.
"""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
INT_MAX = 2**31 - 1
INT_MIN = -(2**31)

# Count modes (see draw_count): 0 count = length, 10..12 length - 1..3,
# 13 count -1, 14 count INT32_MIN, 15 count 0.
EQUAL, SHORT1, SHORT2, NEG1, NEGMIN, ZERO = 0, 10, 11, 13, 14, 15


def last_base(v):
    if -2 <= v <= 253:
        return bytes([0, v + 2])
    if INT_MAX - 255 <= v <= INT_MAX:
        return bytes([1, INT_MAX - v])
    if INT_MIN <= v <= INT_MIN + 255:
        return bytes([3, v - INT_MIN])
    if 0 <= v <= 65535:
        return bytes([4, v >> 8, v & 255])
    return bytes([2]) + struct.pack("<i", v)


def raw(v):
    return bytes([5]) + struct.pack("<i", v)


def length(n):
    """Lengths below 40 as they are; 500, 1000, ... 3000 from byte 250 on."""
    if n < 40:
        return n
    assert n % 500 == 0 and 500 <= n <= 3000
    return 249 + n // 500


def run(first, step, n):
    """n positions from `first` on, each `step` (1 to 3) above the one before,
    as selectors: one small value, then previous-plus-step."""
    assert 3 <= first + 3 <= 255 and 1 <= step <= 3
    return bytes([0, first + 3]) + bytes([7, step]) * (n - 1)


def case(lb, breaks, guess, bmode=EQUAL, gmode=EQUAL, positions=None, tail=b""):
    """positions: optional pre-encoded position bytes (selectors), else raw."""
    head = last_base(lb) + bytes([length(len(breaks)), length(len(guess)),
                                  bmode | gmode << 4])
    if positions is None:
        positions = b"".join(raw(p) for p in list(breaks) + list(guess))
    return head + positions + tail


SEEDS = {
    # Worked examples of the scoring rules.
    "no_breaks": case(10, [], [7, 2]),
    "no_guesses": case(10, [7, 3], []),
    "both_empty": case(10, [], []),
    "both_empty_last_base_negative": case(-2, [], []),
    "two_guesses_one_region": case(40, [10, 30], [15, 12]),
    "guess_on_break": case(40, [10, 30], [10]),
    "neighbouring_breaks": case(10, [4, 5], [4, 5]),
    "neighbouring_breaks_one_guess": case(10, [4, 5], [5]),
    "odd_sum": case(20, [10, 13], [11, 12]),
    "even_sum_lower": case(20, [10, 14], [12]),
    "even_sum_upper": case(20, [10, 14], [13]),
    "region_edges": case(10, [5], [1, 9]),
    "first_break_at_one": case(10, [1, 6], [1, 2]),
    "regions_on_their_breaks": case(6, [1, 2], [3, 4]),
    "unsorted": case(10, [7, 3], [8, 1, 4]),
    "smallest_last_base": case(2, [1], [1]),
    "grouping_in_total": case(6, [2, 1], [4, 3]),
    # Failed tests and their order.
    "guess_at_last_base": case(10, [9], [10]),
    "break_at_last_base": case(10, [10], [9]),
    "guess_zero": case(10, [3], [4, 0]),
    "duplicate_before_out_of_range": case(10, [3], [12, 4, 4]),
    "out_of_range_duplicates": case(10, [3], [12, 12]),
    "faulty_break_after_good": case(10, [10, 2, 5], [1]),
    "duplicate_break": case(10, [5, 2, 5], [1]),
    "both_lists_faulty": case(10, [0], [10]),
    "last_base_one": case(1, [], [1]),
    "last_base_zero_breaks_only": case(0, [1], []),
    # Counts that do not match the arrays.
    "counts_smaller": case(10, [9, 4, 2], [8, 1, 5], SHORT1, SHORT2),
    "negative_counts": case(10, [9, 4], [3], NEG1, NEGMIN),
    "zero_counts_nonempty": case(10, [0, 0], [11], ZERO, ZERO),
    # Both ends of the 32-bit range.
    "near_int_max": case(INT_MAX, [INT_MAX - 1, INT_MAX - 3, 2**30 + 1],
                         [INT_MAX - 2, 2**30, 1]),
    "top_pair_sum_overflows": case(INT_MAX, [INT_MAX - 2, INT_MAX - 1], [INT_MAX - 1]),
    "near_int_min": case(10, [INT_MIN, 3], [INT_MIN + 1, 5]),
    "int_min_last_base": case(INT_MIN, [], [1]),
    "int_min_breaks_only": case(INT_MIN + 5, [INT_MIN, INT_MAX], []),
    "huge_gap": case(INT_MAX, [1, INT_MAX - 1], [2**30, INT_MAX - 2, 3]),
    "faulty_break_overflowing_sum": case(INT_MAX - 10, [INT_MAX - 20, INT_MAX], []),
    # Selector forms: small, near last_base, ends, copies and runs.
    "selectors_mixed": case(200, [0] * 6, [0] * 5, positions=bytes(
        [0, 53, 2, 0, 6, 0, 7, 1, 7, 2, 1, 180,
         0, 60, 6, 0, 7, 3, 2, 3, 3, 0])),
    "selectors_runs": case(100, [0] * 8, [0] * 8, positions=bytes(
        [0, 13, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1,
         0, 12, 7, 2, 7, 2, 7, 2, 7, 2, 7, 0, 7, 3, 7, 3])),
    "long_lists": case(30000, list(range(7, 30000, 997)), list(range(5, 30000, 811))),
    # Over a thousand of each, so that the scratch is as large as it gets.
    "large_lists": case(10000, [0] * 1000, [0] * 1500,
                        positions=run(5, 3, 1000) + run(4, 2, 1500)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print(f"{len(SEEDS)} seeds in {OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
