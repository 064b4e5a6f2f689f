"""The table the program must write, worked out independently of it: the
humidity cubics in IEEE double arithmetic, as the program evaluates them, and
the refractive index as the double nearest to the exact principal root,
from high-precision arithmetic (mpmath) whose rounding is checked exactly.
"""

from fractions import Fraction
import math

import mpmath

REAL_CUBIC = (0.04, 0.000778, 5.56e-6)
LOSS_CUBIC = (0.02, 0.000371, 2.76e-6)
HUMIDITIES = range(0, 101, 10)
PROMPT = ("Enter real and imaginary part (eps' and eps'') of the complex dielectric "
          "permittivity  eps' - i*eps'':\n")
HEADER = ("eps' - i *eps''         n' - i*n'':\n"
          "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n")

def corrected(part, h, cubic):
    linear, quadratic, cubic_term = cubic
    value = part + h * linear
    value = value - (h * quadratic) * h
    return value + ((h * cubic_term) * h) * h


def to_fraction(value):
    sign, mantissa, exponent, _ = value._mpf_
    exact = Fraction(mantissa) * (Fraction(2)**exponent)
    return -exact if sign else exact


def nearest_double(value, error_bound):
    """The double nearest to the positive real that `value` approximates
    within a relative `error_bound`, or None if that interval holds a midpoint
    between two doubles."""
    approximation = to_fraction(value)
    # float() of a Fraction rounds correctly, subnormals included; when both
    # ends of the interval round alike, so does every value inside it.
    low = float(approximation * (1 - error_bound))
    high = float(approximation * (1 + error_bound))
    return low if low == high else None


def root_parts(a, b):
    """The larger and the smaller part of sqrt(a + ib) for a, b >= 0, each the
    nearest double. Without cancellation, p-bit arithmetic puts each part
    within a few units of 2^-p of its value; the precision grows until the
    rounding is certain."""
    precision = 200
    while True:
        with mpmath.workprec(precision):
            a_exact, b_exact = mpmath.mpf(a), mpmath.mpf(b)
            larger = mpmath.sqrt((a_exact + mpmath.sqrt(a_exact**2 + b_exact**2)) / 2)
            smaller = b_exact / (2 * larger)  # sqrt((|eps| - a) / 2), without the cancellation
            bound = Fraction(1, 2**(precision - 10))
            parts = (nearest_double(larger, bound), nearest_double(smaller, bound) if b else 0.0)
        if None not in parts:
            return parts
        precision *= 2


def exact_root(x, y):
    """(n', n''): each part the double nearest to that part of sqrt(x + iy)."""
    if x == 0 and y == 0:
        return 0.0, y
    larger, smaller = root_parts(abs(x), abs(y))
    if x >= 0:
        return larger, math.copysign(smaller, y)
    return smaller, math.copysign(larger, y)


def row(real, loss, h):
    """(eps', eps'', n', n'') at the humidity h for the values at 0 %."""
    eps_real = corrected(real, float(h), REAL_CUBIC)
    eps_loss = corrected(loss, float(h), LOSS_CUBIC)
    return (eps_real, eps_loss) + exact_root(eps_real, eps_loss)


def loss_tangent(eps1, eps2):
    """eps2 / eps1 as one IEEE division, where Python's raises: an infinity
    of the quotient's sign, or NaN for 0/0."""
    if eps1 != 0:
        return eps2 / eps1
    if eps2 == 0 or math.isnan(eps2):
        return math.nan
    return math.copysign(math.inf, eps2) * math.copysign(1.0, eps1)


def table(real, loss, humidities=HUMIDITIES):
    """What the program writes after the prompt for the values `real` and `loss`."""
    lines = ["", "eps = %.6g - i * %.6g" % (real, loss)]
    text = "\n".join(lines) + "\n" + HEADER
    for h in humidities:
        text += "%d\t\t%.6g\t%.6g\t\t%.6g\t%.6g\n" % ((h,) + row(real, loss, h))
    return text


def random_magnitudes(generator, count):
    """Pairs of decimal texts with up to 17 digits, exponents across the whole
    range of a double, subnormals included, both signs."""
    inputs = []
    for _ in range(count):
        parts = []
        for _ in range(2):
            digits = generator.randint(1, 17)
            mantissa = "%.*f" % (digits - 1, generator.uniform(1, 10))
            exponent = generator.choice([generator.randint(-320, 307), generator.randint(-8, 8)])
            parts.append("%s%se%d" % (generator.choice(["", "-"]), mantissa, exponent))
        inputs.append(tuple(parts))
    return inputs


def nudged(value, generator, most_ulps=3):
    towards = generator.choice([math.inf, -math.inf])
    for _ in range(generator.randint(0, most_ulps)):
        value = math.nextafter(value, towards)
    return value


def roots_next_to_ties(generator, count):
    """Permittivities (p + iq)^2 whose root has a part p that lies halfway
    between two six-digit decimals, rounded to doubles and nudged a few ulps,
    so that the last printed digit of that part depends on its last bits."""
    inputs = []
    while len(inputs) < count:
        exponent = generator.choice([generator.randint(-150, 150), generator.randint(-4, 4)])
        tie = Fraction(generator.randint(100000, 999999) * 10 + 5) * Fraction(10)**(exponent - 6)
        other = Fraction(generator.uniform(0.01, 10)) * Fraction(10)**exponent
        p, q = (tie, other) if generator.random() < 0.5 else (other, tie)
        real = nudged(float(p * p - q * q), generator)
        loss = nudged(float(2 * p * q), generator) * generator.choice([1, -1])
        inputs.append((repr(real), repr(loss)))
    return inputs
