#include "physics/humidity_model.hpp"

#include <gtest/gtest.h>

#include <cerrno>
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
  double humidity;
  Complex expected;  // exactly these doubles
};

void PrintTo(const HumidityCase& humidity, std::ostream* os) { *os << humidity.name; }

class PermittivityAtHumidity : public testing::TestWithParam<HumidityCase> {};

TEST_P(PermittivityAtHumidity, CorrectsEachPartByItsCubic) {
  const HumidityCase& c = GetParam();
  const Complex eps = permittivity_at_humidity(c.base, c.humidity);
  EXPECT_EQ(eps.real(), c.expected.real()) << std::hexfloat << eps.real();
  EXPECT_EQ(eps.imag(), c.expected.imag()) << std::hexfloat << eps.imag();
}

constexpr double max_double = std::numeric_limits<double>::max();

// Corrections worked out from
//   eps'(h)  = eps'(0)  + 0.04 h - 0.000778 h^2 + 5.56e-6 h^3
//   eps''(h) = eps''(0) + 0.02 h - 0.000371 h^2 + 2.76e-6 h^3
// and then, bit for bit, as doubles in the order
// ((b + h*c1) - (h*c2)*h) + ((h*c3)*h)*h, each operation rounded once
// (worked out in exact rationals, rounded to the nearest double at each step).
INSTANTIATE_TEST_SUITE_P(
    Model, PermittivityAtHumidity,
    testing::Values(
        // At 0 % every term vanishes: the base comes back bit for bit.
        HumidityCase{"dry_is_base", {2.5, 0.1}, 0, {2.5, 0.1}},
        HumidityCase{"dry_keeps_extremes", {max_double, -1e-310}, 0, {max_double, -1e-310}},
        // 4 - 7.78 + 5.56 = 1.78 and 2 - 3.71 + 2.76 = 1.05.
        HumidityCase{"saturated_from_zero", {0, 0}, 100, {1.7799999999999985, 1.0499999999999998}},
        // 0.4 - 0.0778 + 0.00556 = 0.32776 and 0.2 - 0.0371 + 0.00276 = 0.16566.
        HumidityCase{"ten_percent", {1, 0}, 10, {1.3277599999999998, 0.16566000000000003}},
        // 2 - 1.945 + 0.695 = 0.75 and 1 - 0.9275 + 0.345 = 0.4175.
        HumidityCase{"half", {3, -0.5}, 50, {3.7499999999999996, -0.08250000000000002}},
        // The parts are corrected independently: no cross terms.
        HumidityCase{"negative_base", {-4, 0}, 100, {-2.2200000000000015, 1.0499999999999998}},
        // The same polynomials outside the table's range.
        // -0.4 - 0.0778 - 0.00556 and -0.2 - 0.0371 - 0.00276.
        HumidityCase{"negative_humidity", {0, 0}, -10, {-0.48336, -0.23986000000000002}},
        // 8 - 31.12 + 44.48 and 4 - 14.84 + 22.08.
        HumidityCase{"above_saturation", {0, 0}, 200, {21.359999999999992, 11.239999999999998}},
        // Each term is added in turn and rounded: 1 + 0.4 - 0.0778 + 0.00556
        // rounds to 1.3277599999999998 this way, where adding the summed
        // correction 0.32776 would give 1.32776 (and 1.16566 for the loss).
        HumidityCase{"rounded_term_by_term", {1, 1}, 10, {1.3277599999999998, 1.1656600000000001}},
        // A decimal humidity, 2.3 as the nearest double: 0.092 - 0.00411562 +
        // 0.00006764852 added to 2.5, and 0.046 - 0.00196259 + 0.00003358092
        // to 0.1; the product 0.02 h fused into its sum gives 0.14407099092.
        HumidityCase{"decimal_humidity", {2.5, 0.1}, 2.3, {2.58795202852, 0.14407099092000003}}),
    case_name);

struct RootCase {
  const char* name;
  Complex eps;
  Complex expected;
};

void PrintTo(const RootCase& root, std::ostream* os) { *os << root.name; }

// The same double, told apart from its negative zero too.
void ExpectSameDouble(double actual, double expected) {
  EXPECT_EQ(actual, expected) << std::hexfloat << actual << " is not " << expected;
  EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << std::hexfloat << actual;
}

class RefractiveIndex : public testing::TestWithParam<RootCase> {};

TEST_P(RefractiveIndex, IsTheNearestDoubleToEachPartOfThePrincipalRoot) {
  const RootCase& c = GetParam();
  const Complex n = refractive_index(c.eps);
  ExpectSameDouble(n.real(), c.expected.real());
  ExpectSameDouble(n.imag(), c.expected.imag());
}

INSTANTIATE_TEST_SUITE_P(
    Exact, RefractiveIndex,
    testing::Values(RootCase{"three_four", {3, 4}, {2, 1}},  // (2 + i)^2 = 3 + 4i
                    RootCase{"negative_loss", {3, -4}, {2, -1}},
                    RootCase{"below_the_negative_axis", {-3, -4}, {1, -2}},
                    RootCase{"one", {1, 0}, {1, 0}}, RootCase{"zero", {0, 0}, {0, 0}},
                    RootCase{"negative_zero_loss", {0, -0.0}, {0, -0.0}},
                    RootCase{"negative_zero_real", {-0.0, 0}, {0, 0}},
                    RootCase{"negative_real", {-4, 0}, {0, 2}},
                    RootCase{"negative_real_negative_zero_loss", {-4, -0.0}, {0, -2}},
                    RootCase{"positive_real_negative_zero_loss", {4, -0.0}, {2, -0.0}},
                    RootCase{"pure_loss", {0, 2}, {1, 1}},  // (1 + i)^2 = 2i
                    RootCase{"pure_negative_loss", {0, -8}, {2, -2}}),
    case_name);

// From here on each expected part is the double nearest to the exact root,
// worked out in arbitrary precision with its rounding checked exactly (the
// end-to-end tests' exact_reference.py), written in C's hexadecimal notation.
//
// 1 - 2^-54 is the midpoint between the doubles 1 - 2^-53 and 1, and
// sqrt(1 - 2^-53) lies 2^-56 units in the last place below it.
INSTANTIATE_TEST_SUITE_P(
    NearRoundingBoundaries, RefractiveIndex,
    testing::Values(RootCase{"pure_loss_just_below_a_midpoint",
                             {0, 0x1.fffffffffffffp+0},
                             {0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1}},
                    // A real part far below the last bit of the loss still decides n'.
                    RootCase{"real_part_lifts_the_root_above_a_midpoint",
                             {0x1p-105, 0x1.fffffffffffffp+0},
                             {0x1p+0, 0x1.fffffffffffffp-1}},
                    // Here n' lies 2.1e-50 units in the last place above the midpoint.
                    RootCase{"root_far_closer_than_an_ulp_to_a_midpoint",
                             {0x1p-107, 0x1.fffffffffffffp+0},
                             {0x1p+0, 0x1.fffffffffffffp-1}},
                    RootCase{"negative_real_part_swaps_the_parts",
                             {-0x1p-105, -0x1.fffffffffffffp+0},
                             {0x1.fffffffffffffp-1, -0x1p+0}},
                    RootCase{"real_root_next_to_a_midpoint",
                             {0x1.fffffffffffffp-1, 0},
                             {0x1.fffffffffffffp-1, 0}},
                    RootCase{"negative_real_negative_zero_loss_next_to_a_midpoint",
                             {-0x1.fffffffffffffp-1, -0.0},
                             {0, -0x1.fffffffffffffp-1}}),
    case_name);

constexpr double min_subnormal = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(SubnormalParts, RefractiveIndex,
                         testing::Values(
                             // The smaller part is 2^-1075 (1 - 2^-2150): just below the midpoint
                             // between 0 and the smallest subnormal.
                             RootCase{
                                 "smallest_subnormal_loss_rounds_down", {1, min_subnormal}, {1, 0}},
                             // Here it is 2^-1075 (1 + 2^-54): just above it.
                             RootCase{"smallest_subnormal_loss_rounds_up",
                                      {0x1.fffffffffffffp-1, min_subnormal},
                                      {0x1.fffffffffffffp-1, min_subnormal}},
                             // Rounded twice, as glibc's csqrt does, n' comes out 2.77665e-321.
                             RootCase{"subnormal_smaller_part",
                                      {-20, 0x0.00000000013a8p-1022},
                                      {0x0.0000000000233p-1022, 0x1.1e3779b97f4a8p+2}},
                             RootCase{"huge_real_subnormal_smaller_part",
                                      {0x1.89618838033bfp+394, 0x1.45d09beb6fe17p-866},
                                      {0x1.3d5762ae59eb6p+197, 0x0.000000000041bp-1022}},
                             RootCase{"subnormal_parts",
                                      {0x0.012688b70e62bp-1022, 0x0.012688b70e62bp-1022},
                                      {0x1.2db09474a8f60p-515, 0x1.f3db20d2b2e5cp-517}},
                             RootCase{"both_smallest",
                                      {min_subnormal, min_subnormal},
                                      {0x1.19435caffa9f9p-537, 0x1.d203138f6c828p-539}},
                             RootCase{"smallest_real", {min_subnormal, 0}, {0x1p-537, 0}}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(
    ExtremeMagnitudes, RefractiveIndex,
    testing::Values(
        RootCase{"huge_real_tiny_loss", {max_double, min_subnormal}, {0x1.fffffffffffffp+511, 0}},
        RootCase{"tiny_real_huge_loss",
                 {min_subnormal, max_double},
                 {0x1.6a09e667f3bccp+511, 0x1.6a09e667f3bccp+511}},
        RootCase{"tiny_negative_real_huge_negative_loss",
                 {-min_subnormal, -max_double},
                 {0x1.6a09e667f3bccp+511, -0x1.6a09e667f3bccp+511}},
        RootCase{"both_largest",
                 {max_double, max_double},
                 {0x1.19435caffa9f8p+512, 0x1.d203138f6c828p+510}},
        RootCase{"negative_largest",
                 {-max_double, max_double},
                 {0x1.d203138f6c828p+510, 0x1.19435caffa9f8p+512}},
        // (a + bi)^2 with a = 5e153, b = 1e154 is -7.5e307 + 1e308 i, whose
        // modulus 1.25e308 is near the largest double.
        RootCase{
            "near_overflow", {-0.75e308, 1e308}, {0x1.7dddf6b095ff1p+510, 0x1.7dddf6b095ff1p+511}},
        // The first estimate scales parts beyond 2^500 and below 2^-500.
        RootCase{"at_upper_scaling_threshold", {0x1p+500, 3}, {0x1p+250, 0x1.8p-250}},
        RootCase{"above_upper_scaling_threshold",
                 {0x1.0000000000001p+500, 3},
                 {0x1p+250, 0x1.7ffffffffffffp-250}},
        RootCase{"at_lower_scaling_threshold",
                 {-0x1p-500, 0x1p-510},
                 {0x1.fffffc00001c0p-262, 0x1.000001fffff60p-250}},
        RootCase{"below_lower_scaling_threshold",
                 {-0x1.fffffffffffffp-501, 0x1p-510},
                 {0x1.fffffc00001c0p-262, 0x1.000001fffff60p-250}}),
    case_name);

// C11 Annex G.6.4.2, csqrt of infinities and NaN: an infinite imaginary part
// gives +inf + i inf whatever the real part (NaN too); -inf + iy gives
// +0 + i inf and +inf + iy gives +inf + i0 for finite y; NaN in a part
// gives NaN but where an infinity decides. The conjugate's root is the
// root's conjugate. Expected NaN parts are checked as NaN alone.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct SpecialCase {
  const char* name;
  Complex eps;
  Complex expected;
  bool any_sign_of_imaginary;  // "NaN +- i inf": the sign is left open
};

void PrintTo(const SpecialCase& special, std::ostream* os) { *os << special.name; }

class RefractiveIndexOfNonFinite : public testing::TestWithParam<SpecialCase> {};

void ExpectSamePart(double actual, double expected, bool any_sign) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else if (any_sign) {
    EXPECT_EQ(std::fabs(actual), std::fabs(expected));
  } else {
    ExpectSameDouble(actual, expected);
  }
}

TEST_P(RefractiveIndexOfNonFinite, GivesAnnexGsValueAndItsConjugate) {
  const SpecialCase& c = GetParam();
  const Complex n = refractive_index(c.eps);
  ExpectSamePart(n.real(), c.expected.real(), false);
  ExpectSamePart(n.imag(), c.expected.imag(), c.any_sign_of_imaginary);
  const Complex conjugate = refractive_index(std::conj(c.eps));
  ExpectSamePart(conjugate.real(), c.expected.real(), false);
  ExpectSamePart(conjugate.imag(), -c.expected.imag(), c.any_sign_of_imaginary);
}

INSTANTIATE_TEST_SUITE_P(
    AnnexG, RefractiveIndexOfNonFinite,
    testing::Values(SpecialCase{"finite_plus_i_inf", {1, inf}, {inf, inf}, false},
                    SpecialCase{"zero_plus_i_inf", {0, inf}, {inf, inf}, false},
                    SpecialCase{"minus_inf_plus_i_inf", {-inf, inf}, {inf, inf}, false},
                    SpecialCase{"plus_inf_plus_i_inf", {inf, inf}, {inf, inf}, false},
                    SpecialCase{"nan_plus_i_inf", {nan, inf}, {inf, inf}, false},
                    SpecialCase{"finite_plus_i_nan", {1, nan}, {nan, nan}, false},
                    SpecialCase{"zero_plus_i_nan", {0, nan}, {nan, nan}, false},
                    SpecialCase{"minus_inf_plus_i_finite", {-inf, 1}, {0, inf}, false},
                    SpecialCase{"minus_inf_plus_i_zero", {-inf, 0}, {0, inf}, false},
                    SpecialCase{"plus_inf_plus_i_finite", {inf, 1}, {inf, 0}, false},
                    SpecialCase{"plus_inf_plus_i_zero", {inf, 0}, {inf, 0}, false},
                    SpecialCase{"minus_inf_plus_i_nan", {-inf, nan}, {nan, inf}, true},
                    SpecialCase{"plus_inf_plus_i_nan", {inf, nan}, {inf, nan}, false},
                    SpecialCase{"nan_plus_i_finite", {nan, 1}, {nan, nan}, false},
                    SpecialCase{"nan_plus_i_zero", {nan, 0}, {nan, nan}, false},
                    SpecialCase{"nan_plus_i_nan", {nan, nan}, {nan, nan}, false},
                    SpecialCase{"huge_finite_plus_i_inf", {max_double, inf}, {inf, inf}, false}),
    case_name);

TEST(RefractiveIndexSign, LossOfEitherSignGivesNPrimePrimeOfThatSign) {
  for (const double loss : {1e-300, 0.1, 5.0, 1e300}) {
    EXPECT_GT(refractive_index({2, loss}).imag(), 0.0) << loss;
    EXPECT_LT(refractive_index({2, -loss}).imag(), 0.0) << loss;
    EXPECT_LT(refractive_index({-2, -loss}).imag(), 0.0) << loss;
  }
}

// The dialogue reads errno after a failed write, so the model between the
// writes must not set it, not even where the C library would for a subnormal.
TEST(RefractiveIndexErrno, IsLeftAlone) {
  errno = 0;
  for (const Complex eps : {Complex{1, 0}, Complex{1, min_subnormal}, Complex{max_double, 1e-300},
                            Complex{1e-310, -1e-310}}) {
    static_cast<void>(refractive_index(eps));
  }
  EXPECT_EQ(errno, 0);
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
