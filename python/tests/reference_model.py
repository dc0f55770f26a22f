"""An independent model of the scoring, written from its definition in plain
Python (ints and one float division per distance): every region laid out and
every guess matched by a scan over all regions. Slow, and obviously right."""


def first_failure(values, last_base, what):
    """(status, index, value) of the first failed check of one list, in the
    order the scoring tests them: ascending values (ties in the caller's
    order), each value's range before its comparison with the one below;
    None when all pass. index is a pair for a duplicate."""
    order = sorted(range(len(values)), key=lambda i: (values[i], i))
    out_status, dup_status = (1, 2) if what == "guess" else (3, 4)
    for j, i in enumerate(order):
        v = values[i]
        if v <= 0 or v >= last_base:
            return out_status, i, v
        if j > 0 and values[order[j - 1]] == v:
            return dup_status, (order[j - 1], i), v
    return None


def score(breaks, guess, last_base):
    """The reference result: ("error", status, argument, index, value), or
    ("ok", total, details) with details the eight components as lists."""
    for values, what in ((guess, "guess"), (breaks, "breaks")):
        failure = first_failure(values, last_base, what)
        if failure is not None:
            return ("error",) + (failure[0], what) + failure[1:]
    b = sorted(breaks)
    g = sorted(guess)
    k = len(b)
    right = [(b[j] + b[j + 1]) // 2 if j + 1 < k else last_base - 1 for j in range(k)]
    left = [1 if j == 0 else right[j - 1] + 1 for j in range(k)]
    matched = [[] for _ in range(k)]
    unidentified = []
    for x in g:
        owner = [j for j in range(k) if left[j] <= x <= right[j]]
        assert len(owner) <= 1, "regions overlap"
        unidentified.append(0.0 if owner else 1.0)
        if owner:
            matched[owner[0]].append(x)
    fp, fn, imp = [], [], []
    for j in range(k):
        m = matched[j]
        fp.append(float(max(len(m) - 1, 0)))
        fn.append(1.0 if not m else 0.0)
        distances = []
        for x in m:
            if x < b[j]:
                distances.append((b[j] - x) / (b[j] - left[j]))
            elif x > b[j]:
                distances.append((x - b[j]) / (right[j] - b[j]))
            else:
                distances.append(0.0)
        imp.append(min(distances) if distances else 0.0)
    total = 0.0
    for j in range(k):
        total += (fp[j] + fn[j]) + imp[j]
    for u in unidentified:
        total += u
    details = {"breaks": b, "guess": g, "false_positive": fp, "false_negative": fn,
               "imprecision": imp, "guess_unidentified": unidentified, "left": left,
               "right": right}
    return ("ok", total, details)
