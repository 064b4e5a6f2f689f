"""Threads: `threads=` splits the work with the same bits as one thread, the
GIL is released while the core computes, and calls from several Python
threads at once each get their own results."""

import sys
import threading
import time

import numpy as np
import pytest

import permittivity


@pytest.fixture(scope="module")
def materials():
    generator = np.random.default_rng(28)
    count = 1_000_003  # not a multiple of any thread count
    eps1 = generator.uniform(-10, 100, count) * 10.0 ** generator.integers(-300, 300, count)
    eps2 = generator.uniform(0, 10, count) * 10.0 ** generator.integers(-300, 300, count)
    return eps1, eps2


# The threads take pieces of whole pages, at most 65,536 values, a quarter of
# a thread's share at least, each thread 16,384 values at least: sizes with a
# short last piece, with two threads' least and one value short of it.
@pytest.mark.parametrize("size", [1_000_003, 65_537, 32_768, 32_767])
@pytest.mark.parametrize("threads", [2, 3, 4, 7, 64, 2**40])  # 2**40: more than a C int
def test_threads_give_the_bits_of_one(materials, threads, size):
    eps1, eps2 = (part[:size] for part in materials)
    for function, arguments in ((permittivity.refractive_index, (eps1, eps2)),
                                (permittivity.at_humidity, (eps1, eps2, np.float64(75.3)))):
        one = function(*arguments)
        split = function(*arguments, threads=threads)
        for single, several in zip(one, split):
            assert np.array_equal(single.view(np.uint64), several.view(np.uint64))


def test_a_second_thread_runs_while_the_core_computes(materials):
    """With the switch interval raised, a waiting thread gets the GIL only when
    the one holding it lets go: if the core kept it, the counter would stay 0
    until the calls are over."""
    eps1, eps2 = materials
    ticks = [0]
    start = threading.Event()
    done = threading.Event()

    def count():
        start.wait()
        while not done.is_set():
            ticks[0] += 1
            time.sleep(0.0005)  # lets go of the GIL, so the caller can take it back

    counter = threading.Thread(target=count)
    counter.start()
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        start.set()
        ticks_during_calls = 0
        # The counter's thread may be slow to be scheduled on a loaded machine:
        # each call is another chance; a held GIL never gives it one.
        for _ in range(50):
            permittivity.refractive_index(eps1, eps2)
            ticks_during_calls = ticks[0]
            if ticks_during_calls:
                break
    finally:
        sys.setswitchinterval(interval)
        done.set()
        counter.join()
    assert ticks_during_calls > 0


def test_calls_from_several_threads_at_once_each_get_their_own_results(materials):
    eps1, eps2 = materials
    inputs = [(eps1 * scale, eps2 * scale) for scale in (1.0, 4.0, 0.25, 9.0)]
    expected = [permittivity.refractive_index(a, b) for a, b in inputs]
    results = [None] * len(inputs)
    barrier = threading.Barrier(len(inputs))

    def call(i):
        barrier.wait()
        results[i] = permittivity.refractive_index(*inputs[i], threads=2)

    workers = [threading.Thread(target=call, args=(i,)) for i in range(len(inputs))]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for got, wanted in zip(results, expected):
        assert np.array_equal(got[0], wanted[0]) and np.array_equal(got[1], wanted[1])
