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

// The pair of limbs that stands in for a 128-bit type: carries and borrows
// across the limbs, shifts of every length across them, the order of the
// high limb before the low one, and, where this
// compiler has the type, the same integers as it on random operands.
TEST(WideInteger, LimbPairsCarryBorrowAndShiftAcrossTheirLimbs) {
  EXPECT_EQ(LimbPair::product(all_ones, all_ones), (LimbPair{1, all_ones - 1}));
  EXPECT_EQ((LimbPair{all_ones, 0} + LimbPair{1, 0}), (LimbPair{0, 1}));
  EXPECT_EQ((LimbPair{all_ones, all_ones} + LimbPair{2, 0}), (LimbPair{1, 0}));
  EXPECT_EQ((LimbPair{0, 1} - LimbPair{1, 0}), (LimbPair{all_ones, 0}));
  EXPECT_EQ((LimbPair{0, 0} - LimbPair{1, 0}), (LimbPair{all_ones, all_ones}));
  const LimbPair value{0x8000000000000001U, 0x3U};  // 2^65 + 2^64 + 2^63 + 1
  EXPECT_EQ(value << 0U, value);
  EXPECT_EQ(value << 1U, (LimbPair{2, 7}));
  EXPECT_EQ(value << 63U, (LimbPair{0x8000000000000000U, 0xc000000000000000U}));
  EXPECT_EQ(value << 64U, (LimbPair{0, 0x8000000000000001U}));
  EXPECT_EQ(value << 127U, (LimbPair{0, 0x8000000000000000U}));
  EXPECT_EQ(value >> 0U, value);
  EXPECT_EQ(value >> 1U, (LimbPair{0xc000000000000000U, 1}));
  EXPECT_EQ(value >> 63U, (LimbPair{7, 0}));
  EXPECT_EQ(value >> 64U, (LimbPair{3, 0}));
  EXPECT_EQ(value >> 65U, (LimbPair{1, 0}));
  EXPECT_EQ(value >> 127U, (LimbPair{0, 0}));
  EXPECT_EQ(limbs_of(LimbPair{5, 7}), (Limbs<2>{5, 7}));
  EXPECT_TRUE((LimbPair{all_ones, 0} < LimbPair{0, 1}));
  EXPECT_TRUE((LimbPair{1, 1} < LimbPair{2, 1}));
  EXPECT_FALSE((LimbPair{2, 1} < LimbPair{2, 1}));
  EXPECT_FALSE((LimbPair{0, 2} < LimbPair{all_ones, 1}));
#if defined(__SIZEOF_INT128__)
  const auto same = [](LimbPair pair, Unsigned128 native) {
    return limbs_of(pair) == limbs_of(native);
  };
  std::mt19937_64 bits(128);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t a = bits() >> (bits() % 64);
    const std::uint64_t b = bits() >> (bits() % 64);
    const std::uint64_t c = bits() >> (bits() % 64);
    const std::uint64_t d = bits() >> (bits() % 64);
    const auto shift = static_cast<unsigned>(bits() % 128);
    const LimbPair pair = LimbPair::product(a, b);
    const LimbPair other = LimbPair::product(c, d);
    const Unsigned128 native = wide_product<Unsigned128>(a, b);
    const Unsigned128 native_other = wide_product<Unsigned128>(c, d);
    ASSERT_TRUE(same(pair, native)) << a << " * " << b;
    ASSERT_TRUE(same(pair + other, native + native_other)) << a << " " << b << " " << c << " " << d;
    ASSERT_TRUE(same(pair - other, native - native_other)) << a << " " << b << " " << c << " " << d;
    ASSERT_TRUE(same(pair << shift, native << shift)) << a << " " << b << " << " << shift;
    ASSERT_TRUE(same(pair >> shift, native >> shift)) << a << " " << b << " >> " << shift;
    ASSERT_EQ(pair < other, native < native_other) << a << " " << b << " " << c << " " << d;
  }
#endif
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
