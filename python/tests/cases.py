"""Seeded random and adversarial cases, shared by the reference and the
cross-language tests: (breaks, guess, last_base) as lists of ints."""
import random

INT32_MAX = 2 ** 31 - 1


def _distinct(rng, n, lo, hi):
    n = min(n, max(hi - lo + 1, 0))
    return rng.sample(range(lo, hi + 1), n) if n else []


def random_case(rng):
    kind = rng.random()
    last_base = rng.choice([1, 2, 3, 4, 5, 8, 13, 40, 100, 1000, 10 ** 6, INT32_MAX])
    top = last_base - 1
    nb = rng.choice([0, 1, 2, 3, 5, 8, 20])
    ng = rng.choice([0, 1, 2, 3, 5, 8, 20, 40])
    if top >= 1:
        breaks = _distinct(rng, nb, 1, top)
        if kind < 0.35 and breaks:
            # Guesses on and next to breaks and on region edges.
            b = sorted(breaks)
            near = set()
            for j, x in enumerate(b):
                right = (x + b[j + 1]) // 2 if j + 1 < len(b) else top
                left = 1 if j == 0 else (b[j - 1] + x) // 2 + 1
                near.update([x, x - 1, x + 1, left, right, right + 1, left - 1])
            near = sorted(p for p in near if 1 <= p <= top)
            guess = rng.sample(near, min(ng, len(near)))
        elif kind < 0.45:
            # Dense: everything near one end of a huge range.
            lo = max(1, top - 60) if rng.random() < 0.5 else 1
            breaks = _distinct(rng, nb, lo, min(top, lo + 60))
            guess = _distinct(rng, ng, lo, min(top, lo + 60))
        else:
            guess = _distinct(rng, ng, 1, top)
    else:
        breaks, guess = [], []
    if kind > 0.85:
        # A failing check: a position out of range, or given twice.
        victim = guess if (rng.random() < 0.5 or not breaks) and guess else breaks
        bad = rng.random()
        if bad < 0.3 or not victim:
            victim.append(rng.choice([0, -1, last_base, min(last_base + 1, INT32_MAX), -INT32_MAX - 1,
                                      INT32_MAX]))
        elif bad < 0.6:
            victim.append(rng.choice(victim))
        else:
            victim.append(rng.choice(victim))
            victim.append(rng.choice([0, last_base]))
    rng.shuffle(breaks)
    rng.shuffle(guess)
    return breaks, guess, last_base


def random_cases(seed, n):
    rng = random.Random(seed)
    return [random_case(rng) for _ in range(n)]


def hand_cases():
    """Cases worked out by hand elsewhere in the project, and edges."""
    return [
        ([10, 30], [15, 12], 40),
        ([7, 3], [9, 2, 3], 10),
        ([30, 10], [33, 15, 12], 40),
        ([], [], 2),
        ([], [1, 2, 3], 5),
        ([1], [], 2),
        ([1], [1], 2),
        ([5], [1, 9], 10),
        ([INT32_MAX - 1, INT32_MAX - 2], [INT32_MAX - 1, 1], INT32_MAX),
        ([1, 2, 3], [2], 4),
        ([0], [], 10),
        ([], [0], 10),
        ([4, 4], [5, 5], 10),
        ([4, 10], [5, 5], 10),
    ]


def random_dataset(seed, n_seq=30, methods=("a", "b", "c"), params=(1, 2)):
    """A data set of long tables (pandas): n_seq sequences, each with a
    model per method and parameter, about one pair in ten left without rows.
    Returns the tables, the last bases, and the truth and the models as
    dicts."""
    import pandas as pd
    rng = random.Random(seed)
    seqs = ["s%d" % i for i in range(n_seq)]
    last = {s: rng.choice([2, 5, 50, 1000, 10 ** 6]) for s in seqs}
    b_rows, g_rows = [], []
    truth, models = {}, {}
    for s in seqs:
        top = last[s] - 1
        truth[s] = rng.sample(range(1, top + 1), min(rng.choice([0, 1, 3, 8]), top))
        b_rows += [(s, p) for p in truth[s]]
        for m in methods:
            for k in params:
                if rng.random() < 0.1:
                    continue   # a missing pair
                g = rng.sample(range(1, top + 1), min(rng.choice([0, 1, 2, 5, 12]), top))
                models[s, m, k] = g
                g_rows += [(s, m, k, p) for p in g] or [(s, m, k, None)]
    rng.shuffle(b_rows)
    rng.shuffle(g_rows)
    breaks = pd.DataFrame(b_rows, columns=["sequence", "position"])
    guesses = pd.DataFrame(g_rows, columns=["sequence", "method", "param", "position"])
    return breaks, guesses, last, truth, models


def random_annotated_dataset(seed, n_seq=25, max_annotators=4, first_bases=False):
    """A data set whose truth has several annotators per sequence (some of
    whom marked no break), optionally with first bases. Returns the tables
    (breaks with an 'annotator' column, guesses, the last-base table), the
    truths {sequence: [(annotator, breaks)]} in the order the annotators
    first appear, the models {(sequence, method, param): guesses} and each
    sequence's first base. Positions are in the user's coordinates."""
    import pandas as pd
    rng = random.Random(seed)
    seqs = ["s%d" % i for i in range(n_seq)]
    first = {s: (rng.choice([1, 1, 2, 1871, 5 * 10 ** 6]) if first_bases else 1) for s in seqs}
    last = {s: first[s] - 1 + rng.choice([2, 5, 50, 1000]) for s in seqs}
    b_rows, g_rows = [], []
    truths, models = {}, {}
    names = ["ann%d" % k for k in range(8)]
    for s in seqs:
        lo, top = first[s], last[s] - 1
        span = range(lo, top + 1)
        anns = rng.sample(names, rng.randint(1, max_annotators))
        truths[s] = []
        for a in anns:
            b = rng.sample(span, min(rng.choice([0, 1, 2, 4]), len(span)))
            truths[s].append((a, b))
            b_rows += [(s, a, p) for p in b] or [(s, a, None)]
        for m in ("a", "b"):
            for k in (1, 2):
                if rng.random() < 0.1:
                    continue
                g = rng.sample(span, min(rng.choice([0, 1, 3, 6]), len(span)))
                models[s, m, k] = g
                g_rows += [(s, m, k, p) for p in g] or [(s, m, k, None)]
    # The rows come shuffled, those of a sequence's annotators interleaved:
    # its annotators' order is the order they first appear for it.
    rng.shuffle(b_rows)
    order = {}
    for s, a, _ in b_rows:
        order.setdefault((s, a), len(order))
    for s in seqs:
        truths[s].sort(key=lambda t: order[s, t[0]])
    breaks = pd.DataFrame(b_rows, columns=["sequence", "annotator", "position"])
    rng.shuffle(g_rows)
    guesses = pd.DataFrame(g_rows, columns=["sequence", "method", "param", "position"])
    lb = pd.DataFrame({"sequence": seqs, "last_base": [last[s] for s in seqs],
                       "first_base": [first[s] for s in seqs]})
    return breaks, guesses, lb, truths, models, first
