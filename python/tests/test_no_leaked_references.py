"""Many calls, failing ones included, keep no references to their
arguments and no memory: every refusal path frees what the call took."""
import gc
import sys
import tracemalloc

import numpy as np

import seamloss


def test_calls_leave_no_references_and_no_memory():
    b, g = [10, 30], np.array([15, 12])
    frac, nested, big = [1.5], [1, [2]], np.arange(1, 3000)
    args = (b, g, frac, nested, big)
    calls = [
        lambda: seamloss.seam_loss(b, g, 40),
        lambda: seamloss.error_details(b, g, 40),
        lambda: seamloss.seam_loss(b, [15, 15], 40),
        lambda: seamloss.error_details(b, [0], 40),
        lambda: seamloss.seam_loss(frac, g, 40),
        lambda: seamloss.error_details(nested, g, 40),
        lambda: seamloss.seam_loss(b, g, None),
        lambda: seamloss.error_details(np.zeros((2, 2)), g, 40),
        lambda: seamloss.seam_loss(big, big[::3] + 1, 4000),
        lambda: seamloss.error_details(big[::-1].astype(">i8"), big.astype(np.float32), 4000),
        lambda: seamloss.error_details(big, list(big[::3]) + [7], 4000),
        lambda: seamloss.seam_loss(range(3), object(), 4),
    ]

    def run(times):
        for c in calls:
            for _ in range(times):
                try:
                    c()
                except seamloss.SeamLossError:
                    pass

    before = [sys.getrefcount(x) for x in args]
    run(50)   # warm up: caches, interned strings, numpy's own state
    gc.collect()
    tracemalloc.start()
    try:
        run(20)
        gc.collect()
        start = tracemalloc.get_traced_memory()[0]
        run(500)
        gc.collect()
        growth = tracemalloc.get_traced_memory()[0] - start
    finally:
        tracemalloc.stop()
    assert [sys.getrefcount(x) for x in args] == before
    # 6000 calls; a leak of one small object per call would be 100 kB or more.
    assert growth < 20000, growth
