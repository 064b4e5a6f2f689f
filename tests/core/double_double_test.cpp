#include "physics/double_double.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace permittivity {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct ExactProduct {
  double a;
  double b;
  double hi;  // a * b rounded to nearest
  double lo;  // a * b - hi, exactly
};

// Products whose factors carry a bit just above the split's 27 cleared bits
// and one at their lowest place: each factor's high part has 26 bits and its
// low part a single bit, so that every partial product of Dekker's sum is
// exact and so is the remainder. A split that cleared one bit more would
// leave a low part of 28 bits, whose square (54 or 55 bits) rounds. Each hi
// and lo is a * b and its remainder, worked out in rationals.
const ExactProduct exact_products[] = {
    {0x1.0000008000001p+0, 0x1.0000008000001p+0, 0x1.0000010000006p+0, 0x1.0000001p-76},
    {0x1.0000008000001p+0, 0x1.0000008000002p+0, 0x1.0000010000007p+0, 0x1.8000002p-76},
    // Exponents that add up to -900, near the least the product is made for.
    {0x1.0000008000001p-400, 0x1.0000008000001p-500, 0x1.0000010000006p-900, 0x1.0000001p-976},
};

// Dekker's product and square give hi + lo == a * b exactly where no
// partial product rounds, alone and on both lanes of a DoublePair, each lane
// as the scalar does.
TEST(DoubleDouble, ProductsAreExactWhereNoPartialProductRounds) {
  for (const ExactProduct& p : exact_products) {
    const DoubleDouble product = two_product(p.a, p.b);
    EXPECT_TRUE(same_bits(product.hi, p.hi) && same_bits(product.lo, p.lo))
        << std::hexfloat << p.a << " * " << p.b << ": " << product.hi << " + " << product.lo;
    const DoubleDoubleOf<DoublePair> lanes =
        two_product(DoublePair{p.a, p.b}, DoublePair{p.b, p.a});
    for (int lane = 0; lane < 2; ++lane) {
      EXPECT_TRUE(same_bits(lanes.hi[lane], p.hi) && same_bits(lanes.lo[lane], p.lo))
          << std::hexfloat << p.a << " * " << p.b << " in lane " << lane;
    }
    if (p.a == p.b) {
      const DoubleDouble square = two_square(p.a);
      EXPECT_TRUE(same_bits(square.hi, p.hi) && same_bits(square.lo, p.lo))
          << std::hexfloat << p.a << " squared: " << square.hi << " + " << square.lo;
      const DoubleDoubleOf<DoublePair> squares = two_square(DoublePair{p.a, -p.a});
      for (int lane = 0; lane < 2; ++lane) {
        EXPECT_TRUE(same_bits(squares.hi[lane], p.hi) && same_bits(squares.lo[lane], p.lo))
            << std::hexfloat << p.a << " squared in lane " << lane;
      }
    }
  }
}

}  // namespace
}  // namespace permittivity
