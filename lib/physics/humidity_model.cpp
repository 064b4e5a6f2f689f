#include "physics/humidity_model.hpp"

#include "physics/rounded_once.hpp"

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
// same intermediate values; each term is rounded before it is added.
double corrected_part(double part_at_0, double h, const HumidityCubic& cubic) {
  const double with_linear = part_at_0 + rounded(h * cubic.linear);
  const double with_quadratic = with_linear - rounded((h * cubic.quadratic) * h);
  return with_quadratic + rounded(((h * cubic.cubic) * h) * h);
}

}  // namespace

std::complex<double> permittivity_at_humidity(std::complex<double> base, double humidity_percent) {
  const double h = humidity_percent;
  const double real = corrected_part(base.real(), h, real_part_cubic);
  const double loss = corrected_part(base.imag(), h, loss_part_cubic);
  return {real, loss};
}

}  // namespace permittivity
