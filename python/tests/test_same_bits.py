"""The module gives the bits of `permittivity -f csv -d all` on 100,000 and
more generated materials: every magnitude of a double, subnormals, roots next
to the midpoints between doubles and next to six-digit ties, and random bit
patterns; and the root agrees with the exact one worked out by mpmath."""

import csv
import io
import math
import random
import struct

import numpy as np
import pytest

import exact_reference
import permittivity

HUMIDITIES = [0.0, 32.8, 100.0]


def two_adic_root(c, bits):
    """r with r*r = c modulo 2**bits, for c = 1 modulo 8 (Hensel's lifting)."""
    root = 1
    for k in range(3, bits):
        if (root * root - c) % (1 << (k + 1)):
            root += 1 << (k - 1)
    return root


def squares_next_to_midpoints(generator, count):
    """eps' = X, eps'' = 0 or tiny, where X is a double whose root lies far
    closer to a midpoint m = M / 2**k (M odd, 54 bits) than an ulp: M*M is
    X * 2**s + c for a small c, found as the 2-adic roots of c."""
    cases = []
    while len(cases) < count:
        c = 1 + 8 * generator.randint(0, 1 << 20)
        root = two_adic_root(c, 56)
        for m in (root % (1 << 54), (-root) % (1 << 54)):
            if m < (1 << 53) or m % 2 == 0:
                continue
            square = m * m - c
            shift = square.bit_length() - 53
            if shift < 0 or square % (1 << shift):
                continue
            scale = 2 * generator.randint(-500, 450)
            real = math.ldexp(float(square >> shift), shift + scale - 108)
            loss = generator.choice([0.0, -0.0, math.ldexp(1.0, generator.randint(-1074, -900))])
            cases.append((real, loss))
    return cases


def random_doubles(generator, count):
    """Any finite double, by its bits: every exponent equally likely."""
    values = []
    while len(values) < count:
        value = struct.unpack("<d", generator.getrandbits(64).to_bytes(8, "little"))[0]
        if math.isfinite(value):
            values.append(value)
    return list(zip(values[::2], values[1::2]))


def edge_values():
    tiny = 5e-324
    values = [0.0, -0.0, tiny, -tiny, 2.2250738585072014e-308, 2.225073858507201e-308,
              1.7976931348623157e308, -1.7976931348623157e308, 1.0, -1.0, -4.0, 2.5, 0.1]
    return [(a, b) for a in values for b in values]


@pytest.fixture(scope="module")
def materials():
    generator = random.Random(2028)
    texts = (exact_reference.random_magnitudes(generator, 40000) +
             exact_reference.roots_next_to_ties(generator, 10000))
    pairs = [(float(a), float(b)) for a, b in texts]
    pairs += squares_next_to_midpoints(generator, 20000)
    pairs += random_doubles(generator, 60000)
    pairs += edge_values()
    assert len(pairs) >= 100000
    return np.array(pairs)


@pytest.fixture(scope="module")
def program_rows(program, materials, tmp_path_factory):
    """The program's rows for the materials, as columns of doubles."""
    path = tmp_path_factory.mktemp("same_bits") / "materials.txt"
    path.write_text("".join(f"{a!r} {b!r}\n" for a, b in materials))
    out, err, status = program(["-f", "csv", "-d", "all",
                                "--humidity=" + ",".join(map(repr, HUMIDITIES)), str(path)])
    # eps'' below 0 is computed as given, with a warning and a count.
    negative = int(np.count_nonzero(materials[:, 1] < 0))
    assert status == 0
    assert err.endswith(b"permittivity: %d lines had eps'' below 0, taken as it was\n" % negative)
    assert err.count(b"\n") == 2
    rows = list(csv.reader(io.StringIO(out.decode())))
    assert rows[0] == ["file", "line"] + list(permittivity.COLUMNS)
    assert len(rows) == 1 + len(materials) * len(HUMIDITIES)
    return {name: np.array([float(row[i]) for row in rows[1:]])
            for i, name in enumerate(rows[0]) if name in permittivity.COLUMNS}


def assert_same_bits(actual, expected, what):
    actual = np.asarray(actual, dtype=np.float64)
    # The program writes every NaN as nan, whatever its sign bit.
    nan = np.isnan(expected)
    assert np.array_equal(np.isnan(actual), nan), what
    differ = actual[~nan].view(np.uint64) != expected[~nan].view(np.uint64)
    assert not differ.any(), (what, actual[~nan][differ][:5], expected[~nan][differ][:5])


def test_the_root_has_the_programs_bits(program_rows):
    n, k = permittivity.refractive_index(program_rows["eps1"], program_rows["eps2"])
    assert_same_bits(n, program_rows["n"], "n")
    assert_same_bits(k, program_rows["k"], "k")


def test_the_humidity_model_has_the_programs_bits(program_rows):
    eps1, eps2 = permittivity.at_humidity(program_rows["eps1_0"], program_rows["eps2_0"],
                                          program_rows["rh"])
    assert_same_bits(eps1, program_rows["eps1"], "eps1")
    assert_same_bits(eps2, program_rows["eps2"], "eps2")


@pytest.mark.parametrize("threads", [1, 4])
def test_the_table_is_the_programs_rows(materials, program_rows, threads):
    table = permittivity.table(materials[:, 0], materials[:, 1], rh=HUMIDITIES, threads=threads)
    assert list(table.columns) == list(permittivity.COLUMNS)
    for name in permittivity.COLUMNS:
        assert_same_bits(table[name].to_numpy(), program_rows[name], name)


def test_the_root_is_the_exact_one_rounded(materials):
    generator = random.Random(7)
    sample = materials[generator.sample(range(len(materials)), 3000)]
    n, k = permittivity.refractive_index(sample[:, 0], sample[:, 1])
    expected = np.array([exact_reference.exact_root(a, b) for a, b in sample])
    assert_same_bits(n, expected[:, 0], "n")
    assert_same_bits(k, expected[:, 1], "k")
