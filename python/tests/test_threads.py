"""Large calls release the GIL: another thread keeps running Python code
while one thread is inside a large scoring, and threads scoring at once get
the same results as one after the other.

No timing target is asserted. A thread that holds the GIL through a native
call stops every other thread for the whole call; so the check is that the
longest pause another thread sees during the call is a small part of the
call, which holds however slow or loaded the machine is, as long as the
other thread gets a core at all."""
import sys
import threading
import time

import numpy as np

import seamloss
from seamloss import _core


def _big_case(n, seed):
    rng = np.random.default_rng(seed)
    last_base = 4 * n
    breaks = rng.choice(np.arange(1, last_base, dtype=np.int32), n // 4, replace=False)
    guess = rng.choice(np.arange(1, last_base, dtype=np.int32), n, replace=False)
    return breaks, guess, last_base


def _longest_pause_during(call):
    """Runs call() while a second thread spins in Python; returns the call's
    duration and the longest pause of the spinning thread within it."""
    started = threading.Event()
    stop = threading.Event()
    pauses = []   # (start, end) of every pause over 1 ms

    def spin():
        last = time.perf_counter()
        started.set()
        while not stop.is_set():
            now = time.perf_counter()
            if now - last > 1e-3:
                pauses.append((last, now))
            last = now
        # The pause that the end of the call itself ended.
        now = time.perf_counter()
        if now - last > 1e-3:
            pauses.append((last, now))

    t = threading.Thread(target=spin)
    t.start()
    started.wait()
    time.sleep(0.01)
    t0 = time.perf_counter()
    call()
    t1 = time.perf_counter()
    stop.set()
    t.join()
    longest = max([min(b, t1) - max(a, t0) for a, b in pauses if b > t0 and a < t1], default=0.0)
    return t1 - t0, longest


def test_a_large_call_lets_other_threads_run():
    old = sys.getswitchinterval()
    sys.setswitchinterval(1e-4)   # hand the GIL over quickly when it is free
    try:
        n = 1 << 20
        while True:
            case = _big_case(n, 1)
            duration, _ = _longest_pause_during(lambda: seamloss.seam_loss(*case))
            if duration >= 0.15 or n >= 1 << 24:
                break
            n *= 2
        for fn in (seamloss.seam_loss, seamloss.error_details):
            duration, longest = _longest_pause_during(lambda: fn(*case))
            assert longest < 0.5 * duration, (fn.__name__, duration, longest)
    finally:
        sys.setswitchinterval(old)


def test_the_check_sees_a_thread_that_holds_the_gil():
    # The check can fail: small calls, which keep the GIL, in a loop that
    # does not hand it over (the switch interval is longer than the loop)
    # stop the other thread for the whole loop.
    old = sys.getswitchinterval()
    sys.setswitchinterval(1.0)   # the spinning thread waits until the GIL is dropped
    try:
        case = ([10, 30], [15, 12], 40)
        total = _core.seam_loss

        def loop():
            deadline = time.perf_counter() + 0.1
            while time.perf_counter() < deadline:
                total(*case)

        duration, longest = _longest_pause_during(loop)
        assert longest > 0.5 * duration, (duration, longest)
    finally:
        sys.setswitchinterval(old)


def test_threads_scoring_at_once_agree_with_one_after_another():
    cases = [_big_case(1 << 16, seed) for seed in range(8)]
    expected = [seamloss.seam_loss(*c) for c in cases]
    details = [seamloss.error_details(*c) for c in cases]
    got = [None] * len(cases)
    got_details = [None] * len(cases)

    def work(i):
        for _ in range(3):
            got[i] = seamloss.seam_loss(*cases[i])
            got_details[i] = seamloss.error_details(*cases[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(cases))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert [x.hex() for x in got] == [x.hex() for x in expected]
    for a, b in zip(got_details, details):
        assert all(np.array_equal(x, y) for x, y in zip(a, b))
