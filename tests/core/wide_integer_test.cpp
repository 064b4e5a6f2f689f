#include "physics/wide_integer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace permittivity {
namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// The product from 32-bit halves, which processors without a 128-bit type
// use, is the full product: checked against known products and against the
// 128-bit product where this compiler has one.
TEST(WideInteger, ProductsFromHalvesAreFull) {
  EXPECT_EQ(product_from_halves(all_ones, all_ones), (Limbs<2>{1, all_ones - 1}));
  EXPECT_EQ(product_from_halves(std::uint64_t{1} << 63U, 2), (Limbs<2>{0, 1}));
  EXPECT_EQ(product_from_halves(0xffffffffU, 0x100000001U), (Limbs<2>{all_ones, 0}));
  EXPECT_EQ(product_from_halves(0, all_ones), (Limbs<2>{0, 0}));
  std::mt19937_64 bits(64);
  for (int i = 0; i < 100000; ++i) {
    // Factors of every width, as the significands of the root's terms.
    const std::uint64_t a = bits() >> (bits() % 64);
    const std::uint64_t b = bits() >> (bits() % 64);
    ASSERT_EQ(product_from_halves(a, b), full_product(a, b)) << a << " * " << b;
  }
}

TEST(WideInteger, ProductsCarryAcrossLimbs) {
  // (2^128 - 1)^2 = 2^256 - 2^129 + 1.
  const Limbs<4> square = product(Limbs<2>{all_ones, all_ones}, Limbs<2>{all_ones, all_ones});
  EXPECT_EQ(square, (Limbs<4>{1, 0, all_ones - 1, all_ones}));
  // (2^64 - 1)(2^128 - 1) = 2^192 - 2^128 - 2^64 + 1.
  EXPECT_EQ(product(Limbs<1>{all_ones}, Limbs<2>{all_ones, all_ones}),
            (Limbs<3>{1, all_ones, all_ones - 1}));
}

TEST(WideInteger, SumsAndDifferencesWrapAsTwosComplement) {
  EXPECT_EQ(sum(Limbs<3>{all_ones, all_ones, 0}, Limbs<3>{1, 0, 0}), (Limbs<3>{0, 0, 1}));
  EXPECT_EQ(difference(Limbs<3>{0, 0, 1}, Limbs<3>{1, 0, 0}), (Limbs<3>{all_ones, all_ones, 0}));
  EXPECT_EQ(difference(Limbs<2>{0, 0}, Limbs<2>{1, 0}), (Limbs<2>{all_ones, all_ones}));
  // A borrow taken from a limb that is all ones minus a limb that is all ones.
  EXPECT_EQ(difference(Limbs<2>{0, all_ones}, Limbs<2>{1, all_ones}),
            (Limbs<2>{all_ones, all_ones}));
  EXPECT_EQ(sum(Limbs<2>{all_ones, all_ones}, Limbs<2>{all_ones, all_ones}),
            (Limbs<2>{all_ones - 1, all_ones}));
}

TEST(WideInteger, ShiftsFloorAndDropWhatLeavesTheWindow) {
  const Limbs<2> value{0x8000000000000001U, 0x3U};  // 2^65 + 2^64 + 2^63 + 1
  EXPECT_EQ((shifted<3>(value, 0)), (Limbs<3>{0x8000000000000001U, 3, 0}));
  EXPECT_EQ((shifted<3>(value, 1)), (Limbs<3>{2, 7, 0}));
  EXPECT_EQ((shifted<3>(value, 64)), (Limbs<3>{0, 0x8000000000000001U, 3}));
  EXPECT_EQ((shifted<3>(value, 127)),  // 2^192 wraps to 0
            (Limbs<3>{0, 0x8000000000000000U, 0xc000000000000000U}));
  EXPECT_EQ((shifted<2>(value, -1)), (Limbs<2>{0xc000000000000000U, 1}));
  EXPECT_EQ((shifted<2>(value, -63)), (Limbs<2>{7, 0}));
  EXPECT_EQ((shifted<2>(value, -64)), (Limbs<2>{3, 0}));
  EXPECT_EQ((shifted<2>(value, -66)), (Limbs<2>{0, 0}));
  EXPECT_EQ((shifted<2>(value, -1000)), (Limbs<2>{0, 0}));
  EXPECT_EQ((shifted<2>(value, 1000)), (Limbs<2>{0, 0}));
}

TEST(WideInteger, BitLengths) {
  EXPECT_EQ(bit_length(std::uint64_t{0}), 0);
  EXPECT_EQ(bit_length(std::uint64_t{1}), 1);
  EXPECT_EQ(bit_length(all_ones), 64);
  EXPECT_EQ(bit_length(std::uint64_t{0x10000}), 17);
}

}  // namespace
}  // namespace permittivity
