// The principal root n' + i n'' of eps' + i eps'', each part the double
// nearest to its exact value, the same on every platform.
//
// With A = |eps'| and B = |eps''| the larger part of the root is
// L = sqrt((A + |eps|) / 2) and the smaller one S = B / (2 L), so that
// L^2 - S^2 = A and 2 L S = B; n' is L when eps' >= 0, S otherwise. Plain
// formulas, or the C libraries' csqrt, round several times and differ from
// library to library in the last bit. Here each part is first evaluated in
// double-double arithmetic; where that value is too close to a midpoint
// between doubles for its error bound to tell the side, an exact walk over
// the midpoints decides.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "physics/double_double.hpp"
#include "physics/exact_number.hpp"
#include "physics/humidity_model.hpp"
#include "physics/root_paths.hpp"
#include "physics/rounded_once.hpp"

namespace permittivity {
namespace {

// 2^exponent, for exponents of normal doubles; built from its bits, as
// ldexp may set errno and a pure function must not.
double power_of_two(int exponent) {
  const auto bits = static_cast<std::uint64_t>(exponent + 1023) << 52U;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// value * 2^exponent, in two exact steps when 2^exponent is not a double;
// exact whenever the result is a normal double.
double scaled(double value, int exponent) {
  const int first = exponent / 2;
  return (value * power_of_two(first)) * power_of_two(exponent - first);
}

// floor(log2(value)) of a positive finite double, subnormals included.
int binary_exponent(double value) {
  int offset = 0;
  if (value < 0x1p-1022) {  // subnormal: made normal by an exact product first
    value *= 0x1p64;
    offset = 64;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int>(bits >> 52U) - 1023 - offset;
}

// Both parts are computed within 2^-97 of their value (proved, see
// estimated_parts); the test leaves a margin of 2^-90, 128 times that: a
// value that clears the nearest midpoint by that much rounds to a known
// double, whatever the rounding of the test's own sum.
constexpr double proven_margin = 0x1p-90;

struct Rounded {
  double nearest;  // the double nearest to the value, where proven; else one next to it
  bool proven;
};

// Rounds value * 2^exponent, for a value near 1, to the nearest double,
// subnormals included.
inline Rounded round_scaled(DoubleDouble value, int exponent) {
  const int value_exponent = binary_exponent(value.hi);
  if (value_exponent + exponent >= -1022) {
    // A normal result: value.hi is the candidate, half a unit in its last
    // place from the midpoints on either side, but for the one below a power
    // of two, which is a quarter unit away.
    const bool power_of_two_below = value.lo < 0.0 && value.hi == power_of_two(value_exponent);
    const double half_gap = power_of_two(value_exponent - (power_of_two_below ? 54 : 53));
    const bool proven = std::fabs(value.lo) + (proven_margin * value.hi) < half_gap;
    return {scaled(value.hi, exponent), proven};
  }
  // Below the normal range doubles are the multiples of 2^-1074: count in
  // those units, where the result is below 2^52.
  const double unit = power_of_two(exponent + 1074);
  const double units = value.hi * unit;
  // Rounded to an integer by the addition, then moved by one where the low
  // part carries the value past the next half.
  double nearest_units = (units + 0x1p52) - 0x1p52;
  double off = (units - nearest_units) + (value.lo * unit);
  if (std::fabs(off) > 0.5) {
    const double towards = std::copysign(1.0, off);
    nearest_units += towards;
    off -= towards;
  }
  const bool proven = std::fabs(off) + (proven_margin * units) < 0.5;
  return {nearest_units * 0x1p-1074, proven};
}

struct RootParts {
  Rounded larger;
  Rounded smaller;
};

// The larger and the smaller part of the root for A, B > 0. Both are scaled
// by 4^k, exactly, so that the larger lies in [1, 4) and the root by 2^k;
// B is scaled on its own for the quotient, so that a tiny B keeps all its
// bits. A smaller part below 2^-450 after scaling is left out: it changes
// |eps| and A + |eps| by less than 2^-448 of their value, and its square
// could underflow.
//
// The error, with u = 2^-53, step by step to first order. two_square and
// two_product are within 4u^2 of the exact product (see double_double.hpp),
// so alpha^2 + beta^2 is held within 8u^2 of its value. Of the plain
// estimates, m is within 2u of |eps| (the rounded sum of the squares within
// 2u, halved by the root, and the root's own rounding), e within 2.5u of L
// (the sum with m within 3u, halved, and the root's rounding), 1 / e within
// 3.5u of 1 / L and q within 4.5u of S. Each correction is its residual over
// the derivative: the residual is formed exactly (the subtraction of the
// squares by Sterbenz's lemma, the rest by the error-free transformations)
// but for the roundings of terms of a few u of the value, which leave a few
// u^2; the Newton step leaves its quadratic term (x - m)^2 / (2m), 2u^2 for
// |eps| and 3.1u^2 for L; the error of |eps| carries into L halved, that of
// L into S whole. proofs/root_error_bound.g proves the whole chain with Gappa
// for the scaled ranges here: |eps| within 2^-99 of its value, L within
// 2^-99 and S within 2^-97, relative (interval bounds, wider than the first-
// order sums). The final Fast2Sum of each part is exact.
RootParts estimated_parts(double a, double b) {
  const int top = binary_exponent(a > b ? a : b);
  const int k = 537 - ((top + 1074) / 2);  // -floor(top / 2), without a branch
  const double scale = power_of_two(k);
  constexpr double negligible = 0x1p-450;
  const auto scaled_part = [scale](double part) {
    const double scaled_value = (part * scale) * scale;
    return scaled_value < negligible ? 0.0 : scaled_value;
  };
  const double scaled_a = scaled_part(a);
  const double scaled_b = scaled_part(b);
  // Plain estimates first: the modulus m of alpha + i beta (the scaled
  // parts), e of L and q of S. Each is then corrected once by its residual,
  // formed from exact products and sums; the corrections start as soon as
  // the estimates are known, none waits for the one before it to be added.
  const DoubleDouble a_squared = two_square(scaled_a);
  const DoubleDouble b_squared = two_square(scaled_b);
  const DoubleDouble squares = two_sum(a_squared.hi, b_squared.hi);
  const double m = std::sqrt(squares.hi);
  const DoubleDouble half_sum = two_sum(0.5 * scaled_a, 0.5 * m);  // (alpha + m) / 2, exactly
  const double e = std::sqrt(half_sum.hi);
  const double reciprocal = 1.0 / e;
  const int j = -binary_exponent(b);
  const double n = 0.5 * scaled(b, j);
  const double q = rounded(n * reciprocal);

  // |eps| = m + c_m, from the residual alpha^2 + beta^2 - m^2.
  const DoubleDouble m_squared = two_square(m);
  const double m_correction = (((squares.hi - m_squared.hi) - m_squared.lo) +
                               (squares.lo + (a_squared.lo + b_squared.lo))) *
                              (0.5 / m);
  // L = e + c_L, from the residual (alpha + |eps|) / 2 - e^2.
  const DoubleDouble e_squared = two_square(e);
  const double e_correction = rounded(
      (((half_sum.hi - e_squared.hi) - e_squared.lo) + (half_sum.lo + (0.5 * m_correction))) *
      (0.5 * reciprocal));
  // S = q + c_S, from the residual n - q L = n - q e - q c_L.
  const DoubleDouble q_e = two_product(q, e);
  const double q_correction =
      rounded((((n - q_e.hi) - q_e.lo) - rounded(q * e_correction)) * reciprocal);

  const DoubleDouble larger = fast_two_sum(e, e_correction);
  const DoubleDouble smaller = fast_two_sum(q, q_correction);
  return {round_scaled(larger, -k), round_scaled(smaller, k - j)};
}

// The next double up or down from a non-negative one: positive doubles are
// ordered as their encodings are as integers. (std::nextafter may set errno
// where the result is subnormal.)
double next_double(double value, bool up) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits = up ? bits + 1 : bits - 1;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// The candidate is within one double of the nearest, so a walk of more
// steps means a fault in the arithmetic: it stops at once rather than walk
// on for ever.
constexpr int walk_step_limit = 2;

[[noreturn]] void walk_lost() {
  static_cast<void>(std::fputs(
      "permittivity: internal error: the rounding of the refractive index lost its way\n", stderr));
  std::abort();
}

// The double nearest to a positive root r, from a candidate next to it, by
// asking `root_is_above(m)`, an exact test of r > m, at the midpoints m
// between neighbouring doubles. The root is never a midpoint itself, so
// there is no tie to break (see ExactTests).
template <typename RootIsAbove>
double nearest_double(double candidate, RootIsAbove root_is_above) {
  const auto midpoint_above = [](double value) {
    return (ExactNumber::of(value) + ExactNumber::of(next_double(value, true))).scaled(-1);
  };
  int steps = 0;
  const auto step = [&steps](double value, bool up) {
    if (++steps > walk_step_limit) {
      walk_lost();
    }
    return next_double(value, up);
  };
  double nearest = candidate;
  while (root_is_above(midpoint_above(nearest))) {
    nearest = step(nearest, true);
  }
  while (nearest > 0.0) {
    const double below = next_double(nearest, false);
    if (root_is_above(midpoint_above(below))) {
      break;
    }
    nearest = step(nearest, false);
  }
  return nearest;
}

// For a midpoint m, squaring the parts without any cancellation gives
//   L > m  <=>  m^2 < A  or  (B/2)^2 > m^2 (m^2 - A),
//   S > m  <=>  (B/2)^2 > m^2 (m^2 + A),
// which ExactNumber decides exactly. Neither root can equal a midpoint m:
// for m = M 2^e with M odd and above 2^53 (a midpoint between normal
// doubles), the right-hand side has the odd factor M^2 > 2^106, more than
// the odd part of B^2 can hold; a midpoint below the normal range is an odd
// multiple of 2^-1075, which makes the right-hand side an odd multiple of
// 2^-4300 (A is a multiple of 2^-1074), while (B/2)^2 is a multiple of
// 2^-2150.
struct ExactTests {
  ExactNumber a;
  ExactNumber quarter_b_squared;

  ExactTests(double a_value, double b_value) : a(ExactNumber::of(a_value)) {
    const ExactNumber half_b = ExactNumber::of(b_value).scaled(-1);
    quarter_b_squared = half_b * half_b;
  }
  [[nodiscard]] bool larger_is_above(const ExactNumber& m) const {
    const ExactNumber m_squared = m * m;
    return m_squared < a || m_squared * (m_squared - a) < quarter_b_squared;
  }
  [[nodiscard]] bool smaller_is_above(const ExactNumber& m) const {
    const ExactNumber m_squared = m * m;
    return m_squared * (m_squared + a) < quarter_b_squared;
  }
};

// Decides the parts the fast path could not; returns how many. Kept out of
// line, so that the fast path carries none of the exact numbers' weight.
[[gnu::noinline]] int walk_unproven(RootParts& parts, double a, double b) {
  const ExactTests tests(a, b);
  int walked = 0;
  if (!parts.larger.proven) {
    parts.larger.nearest = nearest_double(
        parts.larger.nearest, [&](const ExactNumber& m) { return tests.larger_is_above(m); });
    ++walked;
  }
  if (!parts.smaller.proven) {
    parts.smaller.nearest = nearest_double(
        parts.smaller.nearest, [&](const ExactNumber& m) { return tests.smaller_is_above(m); });
    ++walked;
  }
  return walked;
}

// The principal root of x + iy where a part is infinite or NaN, as C's
// csqrt gives it (C11 Annex G.6.4.2): an infinite imaginary part wins over
// everything, NaN and the other infinities follow the limits along each axis.
std::complex<double> root_of_non_finite(double x, double y) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(y)) {
    return {infinity, y};
  }
  if (std::isinf(x)) {
    if (x > 0.0) {
      return {x, std::isnan(y) ? y : std::copysign(0.0, y)};
    }
    return {std::isnan(y) ? nan : 0.0, std::copysign(infinity, y)};
  }
  return {nan, nan};
}

}  // namespace

namespace detail {

RootResult refractive_index_by(std::complex<double> eps, RootPath path) {
  const double x = eps.real();
  const double y = eps.imag();
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return {root_of_non_finite(x, y), 0};
  }
  const double a = std::fabs(x);
  const double b = std::fabs(y);
  double larger = 0.0;
  double smaller = 0.0;
  int parts_walked = 0;
  if (b == 0.0) {
    larger = std::sqrt(a);  // correctly rounded, as IEEE square roots are
  } else {
    RootParts parts = estimated_parts(a, b);
    if (path == RootPath::exact_only) {
      parts.larger.proven = false;
      parts.smaller.proven = false;
    }
    if (!parts.larger.proven || !parts.smaller.proven) {
      parts_walked = walk_unproven(parts, a, b);
    }
    larger = parts.larger.nearest;
    smaller = parts.smaller.nearest;
  }
  const bool real_is_larger = x >= 0.0;
  return {{real_is_larger ? larger : smaller, std::copysign(real_is_larger ? smaller : larger, y)},
          parts_walked};
}

}  // namespace detail

std::complex<double> refractive_index(std::complex<double> eps) {
  return detail::refractive_index_by(eps, detail::RootPath::fast_where_proven).root;
}

}  // namespace permittivity
