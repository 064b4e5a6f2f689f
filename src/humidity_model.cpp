#include "humidity_model.hpp"

#include <cmath>
#include <limits>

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

// The principal root, worked out here rather than taken from std::sqrt: the C
// libraries' csqrt halve the smaller part after rounding it, which loses
// digits when that part is subnormal (glibc gives 2.77665e-321 for the n' of
// -20 + 2.48614e-320i, where the root is 2.78159e-321), and they differ from
// each other in the last bit. Here the larger part is
// t = sqrt((|eps'| + |eps|) / 2) and the smaller one |eps''| / (2 t), so that
// the smaller part is rounded once.
std::complex<double> refractive_index(std::complex<double> eps) {
  const double x = eps.real();
  const double y = eps.imag();
  if (x == 0.0 && y == 0.0) {
    return {0.0, y};
  }
  // |eps| must neither overflow nor lose digits below the normal range: far
  // from 1, both parts are scaled by an even power of two, exact and undone
  // exactly on the root.
  constexpr int scale_exponent = 600;
  constexpr double far_from_one = 0x1p500;
  const double largest = std::fmax(std::fabs(x), std::fabs(y));
  int exponent = 0;
  if (largest > far_from_one) {
    exponent = -scale_exponent;
  } else if (largest < 1.0 / far_from_one) {
    exponent = scale_exponent;
  }
  const double ax = std::ldexp(std::fabs(x), exponent);
  const double ay = std::ldexp(std::fabs(y), exponent);
  const double larger = std::ldexp(std::sqrt(0.5 * (ax + std::hypot(ax, ay))), -exponent / 2);
  const double smaller = std::fabs(y) / (2.0 * larger);
  if (x >= 0.0) {
    return {larger, std::copysign(smaller, y)};
  }
  return {smaller, std::copysign(larger, y)};
}

}  // namespace permittivity
