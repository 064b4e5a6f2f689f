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
// corrected_parts); the tests leave a margin of 2^-90, 128 times that: a
// value that clears the nearest midpoint by that much rounds to a known
// double, whatever the rounding of the test's own sums.
constexpr double proven_margin = 0x1p-90;

struct Rounded {
  double nearest;  // the double nearest to the value, where proven; else one next to it
  bool proven;
};

// Whether value.hi, a normal double, is the double nearest to every number
// within proven_margin * value.hi of value.hi + value.lo (Ziv's rounding
// test): the sum moved further from value.hi, on the side of value.lo, by
// the margin still rounds to value.hi. Then the exact value, closer to
// value.hi on that side, lies within the same rounding interval (and inside
// it, as it is never a midpoint), and on the other side it lies within the
// margin, far nearer than the closest midpoint, a quarter unit away. The
// sum of value.lo and the margin has one sign and loses at most a unit in
// its last place, far less than the margin's slack. Scaled by a power of
// two, as long as the result is normal, the answer is the same.
inline bool rounds_to_hi(DoubleDouble value) {
  const double beyond = value.lo + std::copysign(proven_margin * value.hi, value.lo);
  return value.hi + beyond == value.hi;
}

// Rounds value * 2^exponent, for a value near 1, to the nearest double,
// subnormals included.
inline Rounded round_scaled(DoubleDouble value, int exponent) {
  if (binary_exponent(value.hi) + exponent >= -1022) {
    return {scaled(value.hi, exponent), rounds_to_hi(value)};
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

// The larger and the smaller part of the root, unrounded: L = e + c_L and
// S = q + c_S, each a DoubleDouble.
struct CorrectedParts {
  DoubleDouble larger;
  DoubleDouble smaller;
};

// L = e + c_L and S = q + c_S for L^2 = half_sum + m_correction / 2 (the
// correction of |eps| halved) and S = n / L: e = sqrt(half_sum.hi) and
// q = n / e, each corrected by its residual, L^2 - e^2 over 2e and n - q L =
// n - q e - q c_L over L.
inline CorrectedParts parts_from_half_sum(DoubleDouble half_sum, double m_correction, double n) {
  const double e = std::sqrt(half_sum.hi);
  const double reciprocal = 1.0 / e;
  const double q = rounded(n * reciprocal);
  const DoubleDouble e_squared = two_square(e);
  const double e_correction = rounded(
      (((half_sum.hi - e_squared.hi) - e_squared.lo) + (half_sum.lo + (0.5 * m_correction))) *
      (0.5 * reciprocal));
  const DoubleDouble q_e = two_product(q, e);
  const double q_correction =
      rounded((((n - q_e.hi) - q_e.lo) - rounded(q * e_correction)) * reciprocal);
  return {fast_two_sum(e, e_correction), fast_two_sum(q, q_correction)};
}

// The parts for alpha, beta >= 0 and n = beta / 2, each possibly times a
// power of two of its own (see estimated_parts): alpha and beta at most 4,
// alpha^2 + beta^2 at least 1, n in [0.5, 1), or all of them times the same
// powers of two with every intermediate still a normal double or zero.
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
// for the ranges above: |eps| within 2^-99 of its value, L within 2^-99 and
// S within 2^-97, relative (interval bounds, wider than the first-order
// sums). The final Fast2Sum of each part is exact. Every step is the same
// for the ranges times powers of two, rounding included, as long as no
// intermediate leaves the normal range: S is linear in n, and the rest
// scales with alpha and beta.
inline CorrectedParts corrected_parts(double alpha, double beta, double n) {
  // Plain estimates first: the modulus m of alpha + i beta, then e of L and
  // q of S. Each is then corrected once by its residual, formed from exact
  // products and sums; the corrections start as soon as the estimates are
  // known, none waits for the one before it to be added.
  const DoubleDouble a_squared = two_square(alpha);
  const DoubleDouble b_squared = two_square(beta);
  const DoubleDouble squares = two_sum(a_squared.hi, b_squared.hi);
  const double m = std::sqrt(squares.hi);
  const DoubleDouble half_sum = two_sum(0.5 * alpha, 0.5 * m);  // (alpha + m) / 2, exactly
  // |eps| = m + c_m, from the residual alpha^2 + beta^2 - m^2.
  const DoubleDouble m_squared = two_square(m);
  const double m_correction = (((squares.hi - m_squared.hi) - m_squared.lo) +
                               (squares.lo + (a_squared.lo + b_squared.lo))) *
                              (0.5 / m);
  return parts_from_half_sum(half_sum, m_correction, n);
}

// The larger and the smaller part of the root for A, B > 0, not both below
// the normal range (see refractive_index_by).
RootParts estimated_parts(double a, double b) {
  const double top = a > b ? a : b;
  const double bottom = a > b ? b : a;
  if (bottom >= 0x1p-224 && top <= 0x1p224) {
    // Most permittivities, taken as they are. No intermediate of
    // corrected_parts then overflows or leaves the normal range: the squares
    // stay below 2^450, the partial products of the splits are multiples of
    // 2^-554 (a part's lowest bit squared), and what the roundings leave is
    // far above 2^-1022. Nor does any for the same parts scaled as below (the
    // smaller then at least 2^-448), so that each step rounds as its scaled
    // counterpart does: the result is theirs, scaled back.
    const CorrectedParts parts = corrected_parts(a, b, 0.5 * b);
    return {{parts.larger.hi, rounds_to_hi(parts.larger)},
            {parts.smaller.hi, rounds_to_hi(parts.smaller)}};
  }
  // Otherwise both parts are scaled by 4^k, exactly, so that the larger lies
  // in [1, 4) and the root by 2^k. With E the biased exponent of a double
  // (0 below the normal range), the larger's is that of a normal double, and
  // 4^k = 2^(1024 - E - (E & 1) - 1023).
  const auto biased_exponent = [](double part) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &part, sizeof bits);
    return static_cast<int>(bits >> 52U);
  };
  const int top_exponent = biased_exponent(top);
  const int k = (1024 - top_exponent - (top_exponent & 1)) / 2;
  const double to_scale = power_of_two(2 * k);
  const double from_scale = power_of_two(-k);
  // A part with E + 2k below 573 lies below 2^-450 after scaling (as does
  // one below the normal range then): it changes |eps| and A + |eps| by less
  // than 2^-448 of their value, and is left out. It is told from the
  // exponents, so that no product underflows, which costs some processors a
  // hundred cycles. A part kept is at least 2^-501 after scaling (2^-450 but
  // for one below the normal range), so that its square cannot underflow.
  // Where one part is left out, L is held from (alpha + |eps|) / 2 alone, in
  // fewer steps, which proofs/negligible_part_error_bound.g proves apart: L
  // within 2^-99 of the root of that and S within 2^-97 of n over it.
  const auto negligible = [&](double part) { return biased_exponent(part) + (2 * k) < 573; };
  if (negligible(a)) {
    // A far below B: L and S are sqrt(B / 2) times 1 + A / (2B) and
    // 1 - A / (2B), within 2^-450 of it, so that one value held for both is
    // within the bound for each. It is held as L is for alpha = 0, where m is
    // beta and c_m zero: (alpha + |eps|) / 2 is 0.5 beta, exactly.
    const DoubleDouble root = parts_from_half_sum({0.5 * (b * to_scale), 0.0}, 0.0, 0.0).larger;
    const Rounded both{root.hi * from_scale, rounds_to_hi(root)};
    return {both, both};
  }
  const double alpha = a * to_scale;
  if (negligible(b)) {
    // B far below A: L is sqrt(A) times 1 + B^2 / (8 A^2), within 2^-900 of
    // it, held as L is for beta = 0, where m is alpha and c_m zero, and S
    // within as much of n over it; B is scaled on its own for the quotient,
    // so that it keeps all its bits.
    const int j = -binary_exponent(b);
    const CorrectedParts parts = parts_from_half_sum({alpha, 0.0}, 0.0, 0.5 * scaled(b, j));
    return {{parts.larger.hi * from_scale, rounds_to_hi(parts.larger)},
            round_scaled(parts.smaller, k - j)};
  }
  // Here L lies in [0.7, 2) and S = n / L at or above 2^-503 before scaling
  // back, by 2^-k with k at most 511: both normal.
  const double beta = b * to_scale;
  const CorrectedParts parts = corrected_parts(alpha, beta, 0.5 * beta);
  return {{parts.larger.hi * from_scale, rounds_to_hi(parts.larger)},
          {parts.smaller.hi * from_scale, rounds_to_hi(parts.smaller)}};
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

// Both parts below the normal range: the root of 4^64 eps, whose parts are
// exact, is 2^64 times the root, and both parts of either root are normal
// (L at least sqrt(max(A, B) / 2), above 2^-538, and S = B / (2L), above
// 2^-565, as L is below 2^-510), so that 2^-64 times the nearest doubles of
// the one are the nearest doubles of the other. The scaled pair is normal, so
// the root recurs once at most.
// NOLINTNEXTLINE(misc-no-recursion)
[[gnu::noinline]] RootResult root_of_subnormal_pair(double x, double y, RootPath path) {
  const RootResult scaled_root = refractive_index_by({x * 0x1p128, y * 0x1p128}, path);
  return {{scaled_root.root.real() * 0x1p-64, scaled_root.root.imag() * 0x1p-64},
          scaled_root.parts_walked};
}

// NOLINTNEXTLINE(misc-no-recursion): once at most, through root_of_subnormal_pair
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
    if (a < 0x1p-1022 && b < 0x1p-1022) {
      return root_of_subnormal_pair(x, y, path);
    }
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
