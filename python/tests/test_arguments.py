"""Arguments: what numpy makes float64 is taken, anything else refused with
a message that names the argument and says what to pass; shapes broadcast as
in numpy's ufuncs; NaN and infinities give C's csqrt special values."""

import csv
import io
import math
import sys

import numpy as np
import pandas as pd
import pytest

import permittivity

INF = math.inf
NAN = math.nan

# value, exception, words the message must hold (after the argument's name)
REFUSED = [
    ("complex", np.array([3 - 4j]), TypeError, ["is complex (complex128)", "eps.real", "-eps.imag"]),
    ("complex_scalar", 3 - 4j, TypeError, ["is complex"]),
    ("float32", np.array([0.1], dtype=np.float32), TypeError,
     ["is float32", "0.10000000149011612", "astype(np.float64)"]),
    ("float16", np.float16(0.5), TypeError, ["is float16"]),
    ("long_double", np.array([0.1], dtype=np.longdouble), TypeError,
     ["more precise than a double", "astype(np.float64)"]),
    ("int64", np.arange(3), TypeError, ["holds integers (int64)", "2**53", "3.0 for 3"]),
    ("uint8", np.array([1], dtype=np.uint8), TypeError, ["holds integers (uint8)"]),
    ("python_int", 3, TypeError, ["holds integers"]),
    ("bool", True, TypeError, ["holds booleans"]),
    ("object", np.array([1.0, None]), TypeError, ["array of Python objects"]),
    ("text", ["2.5"], TypeError, ["holds text", "permittivity.read"]),
    ("bytes", np.array([b"2.5"]), TypeError, ["holds bytes"]),
    ("datetime", np.array(["2026-01-01"], dtype="datetime64[D]"), TypeError,
     ["of dtype datetime64[D]"]),
    ("masked", np.ma.array([2.5, 3.0], mask=[False, True]), TypeError,
     ["is a masked array", "np.ma.filled", ".compressed()"]),
    # Lists that numpy makes float64 of by changing a value silently.
    ("bool_among_floats", [True, 2.5], TypeError, ["holds booleans (bool)"]),
    ("float32_among_floats", [np.float32(0.1), 2.5], TypeError,
     ["is float32", "0.10000000149011612"]),
    ("float32_array_among_lists", [np.array([0.1], dtype=np.float32), [2.5]], TypeError,
     ["is float32"]),
    ("inexact_int_among_floats", [[2.5], [2**53 + 1]], TypeError,
     ["holds integers (int)", "2**53"]),
    ("inexact_int64_among_floats", (np.int64(2**53 + 1), 2.5), TypeError,
     ["holds integers (int64)"]),
]

CALLS = {
    "refractive_index": lambda **a: permittivity.refractive_index(a["eps1"], a["eps2"]),
    "at_humidity": lambda **a: permittivity.at_humidity(a["eps1"], a["eps2"], a["rh"]),
    "table": lambda **a: permittivity.table(a["eps1"], a["eps2"], a["rh"]),
}
GOOD = {"eps1": np.array([2.5]), "eps2": np.array([0.1]), "rh": np.array([50.0])}


ARGUMENTS = [(function, argument) for function in CALLS for argument in ("eps1", "eps2", "rh")
             if (function, argument) != ("refractive_index", "rh")]


@pytest.mark.parametrize("function, argument", ARGUMENTS)
@pytest.mark.parametrize("case, value, error, words", REFUSED, ids=[c[0] for c in REFUSED])
def test_every_other_type_is_refused_with_what_to_pass(function, argument, case, value, error,
                                                       words):
    with pytest.raises(error) as refused:
        CALLS[function](**dict(GOOD, **{argument: value}))
    message = str(refused.value)
    assert message.startswith(argument + " "), message
    for word in words:
        assert word in message


@pytest.mark.parametrize("rh", [-0.5, 100.5, NAN, INF, [0.0, 101.0]])
def test_a_humidity_outside_0_to_100_is_refused(rh):
    for call in (lambda: permittivity.at_humidity(2.5, 0.1, rh),
                 lambda: permittivity.table(2.5, 0.1, rh)):
        with pytest.raises(ValueError, match=r"^rh holds .*; relative humidities are percents "
                                             r"from 0 to 100$"):
            call()


def test_shapes_that_do_not_broadcast_are_refused_with_both_shapes():
    with pytest.raises(ValueError, match=r"^the shapes of eps1 \(2,\), eps2 \(3,\) do not "
                                         r"broadcast together"):
        permittivity.refractive_index(np.ones(2), np.ones(3))
    with pytest.raises(ValueError, match=r"eps1 \(2,\), eps2 \(\), rh \(3,\)"):
        permittivity.at_humidity(np.ones(2), 1.0, np.ones(3))


@pytest.mark.parametrize("threads, error", [(0, ValueError), (-2, ValueError), (1.5, TypeError),
                                            (True, TypeError), ("4", TypeError)])
def test_threads_must_be_a_positive_whole_number(threads, error):
    with pytest.raises(error, match="^threads must be"):
        permittivity.refractive_index(2.5, 0.1, threads=threads)


def test_what_numpy_holds_as_float64_is_taken():
    expected = permittivity.refractive_index(np.array([2.5, 3.0]), np.array([0.1, 4.0]))
    for eps1, eps2 in [([2.5, 3.0], [0.1, 4.0]),
                       ([2.5, 3], (0.1, np.int64(4))),  # integers that are doubles exactly
                       (np.array([2.5, 3.0], dtype=">f8"), np.array([0.1, 4.0], dtype=">f8")),
                       (pd.Series([2.5, 3.0]), pd.Series([0.1, 4.0])),
                       (np.array([[2.5, 9.0], [3.0, 9.0]])[:, 0], np.array([0.1, 4.0]))]:
        n, k = permittivity.refractive_index(eps1, eps2)
        assert n.dtype == k.dtype == np.float64
        assert np.array_equal(n, expected[0]) and np.array_equal(k, expected[1])


def test_scalars_give_numpy_scalars_as_ufuncs_do():
    n, k = permittivity.refractive_index(3.0, 4.0)
    assert (type(n), type(k)) == (np.float64, np.float64)
    assert (n, k) == (2.0, 1.0)
    eps1, eps2 = permittivity.at_humidity(2.5, 0.1, 100.0)
    assert (type(eps1), eps1, eps2) == (np.float64, 4.2799999999999985, 1.15)


def test_arrays_broadcast_as_in_numpy():
    eps1 = np.array([[1.0], [4.0], [-4.0]])  # a column
    eps2 = np.array([0.0, 3.0, -0.0, 1e-300])  # a row
    n, k = permittivity.refractive_index(eps1, eps2)
    assert n.shape == k.shape == (3, 4)
    for i in range(3):
        for j in range(4):
            one = permittivity.refractive_index(eps1[i, 0], eps2[j])
            assert (n[i, j], k[i, j]) == one and math.copysign(1, k[i, j]) == math.copysign(1, one[1])
    rh = np.array([0.0, 32.8, 100.0])
    wet1, wet2 = permittivity.at_humidity(np.array([2.5, 3.0])[:, None], 0.1, rh[None, :])
    assert wet1.shape == wet2.shape == (2, 3)
    assert wet1[1, 2] == permittivity.at_humidity(3.0, 0.1, 100.0)[0]
    empty = permittivity.refractive_index(np.ones((0, 3)), 1.0)
    assert empty[0].shape == (0, 3)


def test_non_contiguous_and_fortran_ordered_arrays_are_read_in_their_order():
    grid = np.asfortranarray(np.arange(12.0).reshape(3, 4))
    strided = np.arange(20.0)[::3]
    assert np.array_equal(permittivity.refractive_index(grid, 1.0)[0],
                          permittivity.refractive_index(np.ascontiguousarray(grid), 1.0)[0])
    assert np.array_equal(permittivity.refractive_index(strided, 1.0)[0],
                          permittivity.refractive_index(strided.copy(), 1.0)[0])


def test_the_branch_cut_follows_the_sign_of_a_zero_loss():
    # eps' - i eps'' with eps'' = +0 is -4 - i0, whose root is 0 - 2i: n'' = 2.
    assert permittivity.refractive_index(-4.0, 0.0) == (0.0, 2.0)
    n, k = permittivity.refractive_index(-4.0, -0.0)
    assert (n, k) == (0.0, -2.0)
    # numpy's usual expression lands on the other side.
    assert np.sqrt(-4.0 - 1j * 0.0) == 2j


def sign_bits(value):
    return math.copysign(1.0, value)


# eps', eps'' -> n', n'' of the root of eps' + i eps'' (C11 Annex G, G.6.4.2),
# which is the root n' - i n'' of eps' - i eps'' conjugated. None: an
# infinity of either sign.
ANNEX_G = [
    (0.0, 0.0, 0.0, 0.0), (-0.0, 0.0, 0.0, 0.0), (0.0, -0.0, 0.0, -0.0),
    (-0.0, -0.0, 0.0, -0.0),
    (2.0, INF, INF, INF), (-2.0, INF, INF, INF), (NAN, INF, INF, INF), (INF, INF, INF, INF),
    (-INF, INF, INF, INF), (2.0, -INF, INF, -INF), (NAN, -INF, INF, -INF),
    (2.0, NAN, NAN, NAN), (-2.0, NAN, NAN, NAN),
    (-INF, 2.0, 0.0, INF), (-INF, -2.0, 0.0, -INF), (-INF, 0.0, 0.0, INF),
    (INF, 2.0, INF, 0.0), (INF, -2.0, INF, -0.0), (INF, 0.0, INF, 0.0),
    (-INF, NAN, NAN, None), (INF, NAN, INF, NAN),
    (NAN, 2.0, NAN, NAN), (NAN, 0.0, NAN, NAN), (NAN, NAN, NAN, NAN),
]


@pytest.mark.parametrize("eps1, eps2, n, k", ANNEX_G)
def test_infinities_and_nan_give_csqrts_special_values(eps1, eps2, n, k):
    got_n, got_k = permittivity.refractive_index(eps1, eps2)
    for got, expected in ((got_n, n), (got_k, k)):
        if expected is None:
            assert math.isinf(got)
        elif math.isnan(expected):
            assert math.isnan(got)
        else:
            assert got == expected and sign_bits(got) == sign_bits(expected)


def test_the_version_is_the_programs(program):
    out, _, status = program(["--version"])
    assert (status, out.decode()) == (0, "permittivity " + permittivity.__version__ + "\n")


def test_a_humidity_text_is_read_as_the_programs_humidity_option(program):
    assert list(permittivity.table(2.5, 0.1, rh="0:0.3:0.1").rh) == [0.0, 0.1, 0.2, 0.3]
    out, _, status = program(["-f", "csv", "--humidity=100:0:-12.5,32.8", "-"], b"2.5 0.1\n")
    program_rows = list(csv.DictReader(io.StringIO(out.decode())))
    rows = permittivity.table(2.5, 0.1, rh="100:0:-12.5,32.8")
    assert status == 0 and len(rows) == len(program_rows) == 10
    for name in permittivity.COLUMNS:
        assert [float(row[name]) for row in program_rows] == list(rows[name])
    assert permittivity.at_humidity(2.5, 0.1, "32.8")[0] == rows.eps1.iloc[-1]


def test_a_humidity_text_is_refused_with_the_programs_reason(program):
    _, err, status = program(["-f", "csv", "--humidity=0:101:10", "-"], b"2.5 0.1\n")
    assert status == 2 and err.startswith(b"permittivity: --humidity: ")
    reason = err.decode().split("--humidity: ", 1)[1].split("; see ")[0].rstrip("\n")
    for call in (lambda: permittivity.table(2.5, 0.1, rh="0:101:10"),
                 lambda: permittivity.at_humidity(2.5, 0.1, "0:101:10")):
        with pytest.raises(ValueError) as refused:
            call()
        assert str(refused.value) == "rh: " + reason


def test_without_pandas_the_table_is_a_dict_of_arrays(monkeypatch):
    frame = permittivity.table([2.5, 3.0], [0.1, 4.0], rh=[0.0, 100.0])
    monkeypatch.setitem(sys.modules, "pandas", None)  # import pandas now fails
    columns = permittivity.table([2.5, 3.0], [0.1, 4.0], rh=[0.0, 100.0])
    assert isinstance(columns, dict) and list(columns) == list(permittivity.COLUMNS)
    for name in permittivity.COLUMNS:
        assert columns[name].dtype == np.float64
        assert np.array_equal(columns[name], frame[name].to_numpy())
