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

#include "double_double.hpp"
#include "exact_number.hpp"
#include "humidity_model.hpp"
#include "root_paths.hpp"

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

// Both parts below are computed within 100u^2 < 2^-99 of their value
// (u = 2^-53; the bounds of double_double.hpp added up along the way: the
// sum of squares 3u^2, its root 18u^2, the sum with A 20u^2, L 26u^2, S
// 66u^2, plus what the scaling leaves out, below 2^-448). The test leaves a
// margin of 2^-90: a value that clears the nearest midpoint by that much
// rounds to a known double.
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
// bits. A smaller part below 2^-450 after scaling is left out of the sum of
// squares and of A + |eps|: it changes them by less than 2^-448 of their
// value, which the margin covers, and its square could underflow.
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
  // Each square root and quotient starts from its plain double estimate,
  // so that the next one need not wait for the corrections.
  const double modulus_estimate = std::sqrt((scaled_a * scaled_a) + (scaled_b * scaled_b));
  const double larger_estimate = std::sqrt(0.5 * (scaled_a + modulus_estimate));
  const double reciprocal = 1.0 / larger_estimate;
  const DoubleDouble modulus = refined_root(two_square(scaled_a) + two_square(scaled_b),
                                            modulus_estimate, 0.5 / modulus_estimate);
  const DoubleDouble sum = modulus + scaled_a;
  const DoubleDouble larger =
      refined_root({0.5 * sum.hi, 0.5 * sum.lo}, larger_estimate, 0.5 * reciprocal);
  const int j = -binary_exponent(b);
  const DoubleDouble smaller = refined_quotient(0.5 * scaled(b, j), larger, reciprocal);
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
// there is no tie to break (see exact_parts).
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

}  // namespace

namespace detail {

RootResult refractive_index_by(std::complex<double> eps, RootPath path) {
  const double x = eps.real();
  const double y = eps.imag();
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
