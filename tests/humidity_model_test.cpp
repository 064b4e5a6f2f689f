#include "humidity_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace permittivity {
namespace {

using Complex = std::complex<double>;

// Names each case of a table after its `name`.
constexpr auto case_name = [](const auto& param_info) {
  return std::string(param_info.param.name);
};

struct HumidityCase {
  const char* name;
  Complex base;
  int humidity;
  Complex expected;
  double tolerance;  // 0: the result must be exactly this double
};

void PrintTo(const HumidityCase& humidity, std::ostream* os) { *os << humidity.name; }

class PermittivityAtHumidity : public testing::TestWithParam<HumidityCase> {};

TEST_P(PermittivityAtHumidity, CorrectsEachPartByItsCubic) {
  const HumidityCase& c = GetParam();
  const Complex eps = permittivity_at_humidity(c.base, c.humidity);
  if (c.tolerance == 0.0) {
    EXPECT_EQ(eps.real(), c.expected.real());
    EXPECT_EQ(eps.imag(), c.expected.imag());
  } else {
    EXPECT_NEAR(eps.real(), c.expected.real(), c.tolerance);
    EXPECT_NEAR(eps.imag(), c.expected.imag(), c.tolerance);
  }
}

constexpr double max_double = std::numeric_limits<double>::max();

// Corrections worked out from
//   eps'(h)  = eps'(0)  + 0.04 h - 0.000778 h^2 + 5.56e-6 h^3
//   eps''(h) = eps''(0) + 0.02 h - 0.000371 h^2 + 2.76e-6 h^3
INSTANTIATE_TEST_SUITE_P(
    Model, PermittivityAtHumidity,
    testing::Values(
        // At 0 % every term vanishes: the base comes back bit for bit.
        HumidityCase{"dry_is_base", {2.5, 0.1}, 0, {2.5, 0.1}, 0.0},
        HumidityCase{"dry_keeps_extremes", {max_double, -1e-310}, 0, {max_double, -1e-310}, 0.0},
        // 4 - 7.78 + 5.56 = 1.78 and 2 - 3.71 + 2.76 = 1.05.
        HumidityCase{"saturated_from_zero", {0, 0}, 100, {1.78, 1.05}, 1e-12},
        // 0.4 - 0.0778 + 0.00556 = 0.32776 and 0.2 - 0.0371 + 0.00276 = 0.16566.
        HumidityCase{"ten_percent", {1, 0}, 10, {1.32776, 0.16566}, 1e-12},
        // 2 - 1.945 + 0.695 = 0.75 and 1 - 0.9275 + 0.345 = 0.4175.
        HumidityCase{"half", {3, -0.5}, 50, {3.75, -0.0825}, 1e-12},
        // The parts are corrected independently: no cross terms.
        HumidityCase{"negative_base", {-4, 0}, 100, {-2.22, 1.05}, 1e-12},
        // The same polynomials outside the table's range.
        // -0.4 - 0.0778 - 0.00556 and -0.2 - 0.0371 - 0.00276.
        HumidityCase{"negative_humidity", {0, 0}, -10, {-0.48336, -0.23986}, 1e-12},
        // 8 - 31.12 + 44.48 and 4 - 14.84 + 22.08.
        HumidityCase{"above_saturation", {0, 0}, 200, {21.36, 11.24}, 1e-12},
        // Each term is added in turn and rounded: 1 + 0.4 - 0.0778 + 0.00556
        // rounds to 1.3277599999999998 this way, where adding the summed
        // correction 0.32776 would give 1.32776 (and 1.16566 for the loss).
        HumidityCase{
            "rounded_term_by_term", {1, 1}, 10, {1.3277599999999998, 1.1656600000000001}, 0.0}),
    case_name);

struct RootCase {
  const char* name;
  Complex eps;
  Complex expected;
};

void PrintTo(const RootCase& root, std::ostream* os) { *os << root.name; }

class RefractiveIndex : public testing::TestWithParam<RootCase> {};

TEST_P(RefractiveIndex, IsThePrincipalSquareRoot) {
  const RootCase& c = GetParam();
  const Complex n = refractive_index(c.eps);
  EXPECT_DOUBLE_EQ(n.real(), c.expected.real());
  EXPECT_DOUBLE_EQ(n.imag(), c.expected.imag());
  EXPECT_FALSE(std::signbit(n.real())) << "n' of the principal root is never negative";
}

INSTANTIATE_TEST_SUITE_P(
    Model, RefractiveIndex,
    testing::Values(
        RootCase{"three_four", {3, 4}, {2, 1}},  // (2 + i)^2 = 3 + 4i
        RootCase{"one", {1, 0}, {1, 0}}, RootCase{"zero", {0, 0}, {0, 0}},
        RootCase{"negative_real", {-4, 0}, {0, 2}},
        RootCase{"negative_real_negative_zero_loss", {-4, -0.0}, {0, -2}},
        RootCase{"negative_loss", {3, -4}, {2, -1}},
        RootCase{"pure_loss", {0, 2}, {1, 1}},  // (1 + i)^2 = 2i
        RootCase{"pure_negative_loss", {0, -8}, {2, -2}}, RootCase{"huge", {1e300, 0}, {1e150, 0}},
        RootCase{"tiny", {1e-300, 0}, {1e-150, 0}},
        // (a + bi)^2 with a = 1e154, b = 2e154 is -3e308 + 4e308 i: too
        // large for a double, so the root must be taken without squaring.
        RootCase{"near_overflow", {-0.75e308, 1e308}, {0.5e154, 1e154}},
        RootCase{"largest", {1.7e308, 1.7e308}, {1.4325088230154573e+154, 5.933645827121221e+153}}),
    case_name);

// Where the smaller part of the root is subnormal it must still be the
// double nearest to the root, not one a unit off from being rounded twice.
// Expected values from the root worked out in 60-digit decimal arithmetic.
TEST(RefractiveIndexSubnormal, RoundsTheSmallerPartOnce) {
  const Complex below_axis = refractive_index({-20, 2.486e-320});
  EXPECT_EQ(below_axis.real(), 0x0.0000000000233p-1022);  // 2.78e-321
  EXPECT_DOUBLE_EQ(below_axis.imag(), 4.47213595499958);
  const Complex huge_real = refractive_index({6.2e118, 2.586751462146645e-261});
  EXPECT_DOUBLE_EQ(huge_real.real(), 2.4899799195977466e+59);
  EXPECT_EQ(huge_real.imag(), 0x0.000000000041bp-1022);  // 5.193e-321
  const Complex tiny = refractive_index({1e-310, 1e-310});
  EXPECT_DOUBLE_EQ(tiny.real(), 1.0986841134678082e-155);
  EXPECT_DOUBLE_EQ(tiny.imag(), 4.5508986056222663e-156);
}

TEST(RefractiveIndexSign, LossOfEitherSignGivesNPrimePrimeOfThatSign) {
  for (const double loss : {1e-300, 0.1, 5.0, 1e300}) {
    EXPECT_GT(refractive_index({2, loss}).imag(), 0.0) << loss;
    EXPECT_LT(refractive_index({2, -loss}).imag(), 0.0) << loss;
    EXPECT_LT(refractive_index({-2, -loss}).imag(), 0.0) << loss;
  }
}

TEST(RefractiveIndexSquare, SquaresBackToThePermittivity) {
  for (const Complex eps : {Complex{2.78, 1.05}, Complex{-7.5, 0.25}, Complex{1e-3, -40}}) {
    const Complex n = refractive_index(eps);
    const Complex square = n * n;
    EXPECT_NEAR(square.real(), eps.real(), 1e-12 * std::abs(eps));
    EXPECT_NEAR(square.imag(), eps.imag(), 1e-12 * std::abs(eps));
  }
}

}  // namespace
}  // namespace permittivity
