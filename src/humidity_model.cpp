#include "humidity_model.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "exact_number.hpp"

namespace permittivity {
namespace {

// part(h) = part(0) + linear*h - quadratic*h^2 + cubic*h^3
struct HumidityCubic {
  double linear;
  double quadratic;
  double cubic;
};

constexpr HumidityCubic real_part_cubic{0.04, 0.000778, 5.56e-6};
constexpr HumidityCubic loss_part_cubic{0.02, 0.000371, 2.76e-6};

// The terms are added one by one in this order, each power built as h times
// the coefficient and then times h again, so that every platform rounds the
// same intermediate values.
double corrected_part(double part_at_0, double h, const HumidityCubic& cubic) {
  const double with_linear = part_at_0 + (h * cubic.linear);
  const double with_quadratic = with_linear - ((h * cubic.quadratic) * h);
  return with_quadratic + (((h * cubic.cubic) * h) * h);
}

}  // namespace

std::complex<double> permittivity_at_humidity(std::complex<double> base, int humidity_percent) {
  const auto h = static_cast<double>(humidity_percent);
  const double real = corrected_part(base.real(), h, real_part_cubic);
  const double loss = corrected_part(base.imag(), h, loss_part_cubic);
  return {real, loss};
}

namespace {

// A first estimate of the larger part of the root, sqrt((A + |eps|) / 2) for
// A = |eps'|, B = |eps''|, good to a few units in the last place. Far from 1
// both parts are scaled by 2^-600 or 2^600 first, so that their squares
// neither overflow nor vanish; the root is scaled back by 2^300 or 2^-300,
// exactly, as the larger part is never below 2^-538 nor above 2^512.
// Multiplying by powers of two, rather than calling ldexp, leaves errno
// alone, as a pure function should.
double estimate_larger_part(double a, double b) {
  constexpr double far_from_one = 0x1p500;
  const double largest = std::fmax(a, b);
  double scale = 1.0;
  double root_of_unscale = 1.0;
  if (largest > far_from_one) {
    scale = 0x1p-600;
    root_of_unscale = 0x1p300;
  } else if (largest < 1.0 / far_from_one) {
    scale = 0x1p600;
    root_of_unscale = 0x1p-300;
  }
  const double scaled_a = a * scale;
  const double scaled_b = b * scale;
  const double modulus = std::sqrt((scaled_a * scaled_a) + (scaled_b * scaled_b));
  return std::sqrt(0.5 * (scaled_a + modulus)) * root_of_unscale;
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

// The double nearest to a positive root r, found from an estimate a few
// doubles off by asking `root_is_above(m)`, an exact test of r > m, at the
// midpoints m between neighbouring doubles. The root is never a midpoint
// itself, so there is no tie to break (see refractive_index).
template <typename RootIsAbove>
double nearest_double(double estimate, RootIsAbove root_is_above) {
  const auto midpoint_above = [](double value) {
    return (ExactNumber::of(value) + ExactNumber::of(next_double(value, true))).scaled(-1);
  };
  double nearest = estimate;
  while (root_is_above(midpoint_above(nearest))) {
    nearest = next_double(nearest, true);
  }
  while (nearest > 0.0) {
    const double below = next_double(nearest, false);
    if (root_is_above(midpoint_above(below))) {
      break;
    }
    nearest = below;
  }
  return nearest;
}

}  // namespace

// The principal root n' + i n'' of eps' + i eps'', each part the double
// nearest to its exact value. With A = |eps'| and B = |eps''| the larger part
// is L = sqrt((A + |eps|) / 2) and the smaller one S = B / (2 L), so that
// L^2 - S^2 = A and 2 L S = B; n' is L when eps' >= 0, S otherwise. For a
// midpoint m, squaring these without any cancellation gives
//   L > m  <=>  m^2 < A  or  (B/2)^2 > m^2 (m^2 - A),
//   S > m  <=>  (B/2)^2 > m^2 (m^2 + A),
// which ExactNumber decides exactly. Neither root can equal a midpoint m:
// for m = M 2^e with M odd and above 2^53 (a midpoint between normal
// doubles), the right-hand side has the odd factor M^2 > 2^106, more than
// the odd part of B^2 can hold; a midpoint below the normal range is an odd
// multiple of 2^-1075, which makes the right-hand side an odd multiple of
// 2^-4300 (A is a multiple of 2^-1074), while (B/2)^2 is a multiple of
// 2^-2150. Plain formulas, or the C libraries' csqrt, round several times
// and differ from library to library in the last bit.
std::complex<double> refractive_index(std::complex<double> eps) {
  const double x = eps.real();
  const double y = eps.imag();
  if (x == 0.0 && y == 0.0) {
    return {0.0, y};
  }
  const double a = std::fabs(x);
  const double b = std::fabs(y);
  const ExactNumber exact_a = ExactNumber::of(a);
  const ExactNumber half_b = ExactNumber::of(b).scaled(-1);
  const ExactNumber quarter_b_squared = half_b * half_b;

  const double larger = nearest_double(estimate_larger_part(a, b), [&](const ExactNumber& m) {
    const ExactNumber m_squared = m * m;
    return m_squared < exact_a || m_squared * (m_squared - exact_a) < quarter_b_squared;
  });
  // The quotient of two doubles is within one double of B / (2 L), even
  // where it is subnormal.
  const double smaller = nearest_double(b / (2.0 * larger), [&](const ExactNumber& m) {
    const ExactNumber m_squared = m * m;
    return m_squared * (m_squared + exact_a) < quarter_b_squared;
  });
  if (x >= 0.0) {
    return {larger, std::copysign(smaller, y)};
  }
  return {smaller, std::copysign(larger, y)};
}

}  // namespace permittivity
