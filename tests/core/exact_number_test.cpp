/*
 * Checks ExactNumber by building values from doubles, combining them with +, -, * and scaled, and
 * comparing the results with == and <. The expected values are built the same way, so a test rests
 * on identities worked out by hand and not on a rounded constant. Later tests use sums and
 * products too wide for a double.
 */
#include "physics/exact_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace permittivity {
namespace {

constexpr double max_double = std::numeric_limits<double>::max();
constexpr double min_subnormal = std::numeric_limits<double>::denorm_min();

ExactNumber exact(double value) { return ExactNumber::of(value); }

TEST(ExactNumber, HoldsDoublesOfEveryKind) {
  EXPECT_EQ(exact(0.5) + exact(0.25), exact(0.75));
  // scaled(n) multiplies by 2^n, so scaled(1) doubles and scaled(-1) halves.
  EXPECT_EQ(exact(min_subnormal).scaled(1), exact(2 * min_subnormal));
  EXPECT_EQ(exact(0x1p-1022).scaled(-1), exact(0x1p-1023));  // normal to subnormal
  EXPECT_EQ(exact(max_double).scaled(-1023), exact(0x1.fffffffffffffp+0));
  EXPECT_EQ(exact(0.0) + exact(3.0), exact(3.0));
  EXPECT_EQ(exact(0.0) * exact(3.0), exact(0.0));
}

TEST(ExactNumber, KeepsWhatDoublesRoundAway) {
  const ExactNumber one = exact(1.0);
  const ExactNumber tiny = exact(min_subnormal);
  // 1 + 2^-1074 is 2099 bits wide.
  EXPECT_LT(one, one + tiny);
  // In doubles 1 + 2^-1074 rounds to 1, and this difference would be 0.
  EXPECT_EQ((one + tiny) - one, tiny);
  // (1 + 2^-52)^2 = 1 + 2^-51 + 2^-104.
  const ExactNumber just_above_one = exact(1 + 0x1p-52);
  EXPECT_EQ(just_above_one * just_above_one - exact(1 + 0x1p-51), exact(0x1p-104));
  // The midpoint between 1 and the next double.
  const ExactNumber midpoint = (one + just_above_one).scaled(-1);
  EXPECT_LT(one, midpoint);
  EXPECT_LT(midpoint, just_above_one);
  // The midpoint is 1 + 2^-53, which needs 54 significant bits, one more than a double has.
  EXPECT_EQ(midpoint - one, exact(0x1p-53));
}

TEST(ExactNumber, CarriesAndBorrowsAcrossDigits) {
  const ExactNumber big = exact(0x1p+100);
  const ExactNumber small = exact(0x1p-100);
  const ExactNumber all_ones_between = big - small;  // 200 one bits
  EXPECT_LT(all_ones_between, big);
  // Adding the lowest bit back carries through all 200 ones.
  EXPECT_EQ(all_ones_between + small, big);
  // (2^100 - 2^-100)^2 = 2^200 - 2 + 2^-200
  EXPECT_EQ(all_ones_between * all_ones_between + exact(2.0), exact(0x1p+200) + exact(0x1p-200));
}

TEST(ExactNumber, ComparesTheWidestNumbersOfTheRoot) {
  // m^2 (m^2 + A) for a midpoint m near 2^-1075 and A near the largest
  // double, against (B/2)^2 for B the smallest subnormal.
  const ExactNumber m = exact(min_subnormal).scaled(-1);
  const ExactNumber m_squared = m * m;
  const ExactNumber widest = m_squared * (m_squared + exact(max_double));
  // B/2 is 2^-1075, the same as m, so (B/2)^2 is m^2 = 2^-2150.
  const ExactNumber quarter_b_squared = m_squared;
  EXPECT_LT(quarter_b_squared, widest);
  EXPECT_LT(widest - quarter_b_squared, widest);
  // Taking m^2 A away leaves m^4 = 2^-4300, the lowest bit of widest.
  EXPECT_EQ(widest - m_squared * exact(max_double), m_squared * m_squared);
  // Scaled, widest is 1 + 2^2150 A, above A^2 since A is below 2^1024.
  EXPECT_LT(exact(max_double) * exact(max_double), widest.scaled(4300));
}

}  // namespace
}  // namespace permittivity
