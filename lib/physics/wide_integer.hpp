// Unsigned integers of a few 64-bit limbs, the lowest first, with products
// and sums that wrap modulo 2^(64 n) as unsigned arithmetic does: the exact
// test of the root at a midpoint between doubles (refractive_index.cpp) is
// made of them. Integer arithmetic gives the same bits on every platform and
// under any floating-point flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace permittivity {

template <std::size_t count>
using Limbs = std::array<std::uint64_t, count>;

// a * b in full from 32-bit halves, for processors without a 128-bit
// product: each product of halves fits 64 bits, and the middle sum (at most
// three numbers below 2^32) keeps its carry.
[[nodiscard]] constexpr Limbs<2> product_from_halves(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low_half = 0xffffffffU;
  const std::uint64_t low = (a & low_half) * (b & low_half);
  const std::uint64_t high_low = (a >> 32U) * (b & low_half);
  const std::uint64_t low_high = (a & low_half) * (b >> 32U);
  const std::uint64_t middle = (low >> 32U) + (high_low & low_half) + (low_high & low_half);
  return {(middle << 32U) | (low & low_half),
          ((a >> 32U) * (b >> 32U)) + (high_low >> 32U) + (low_high >> 32U) + (middle >> 32U)};
}

// a * b in full: one instruction where the compiler has a 128-bit type (the
// same integer as product_from_halves gives, which the unit tests check).
[[nodiscard]] inline Limbs<2> full_product(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<std::uint64_t>(product), static_cast<std::uint64_t>(product >> 64U)};
#else
  return product_from_halves(a, b);
#endif
}

// An unsigned integer of two limbs for compilers without a 128-bit type:
// the operations of the exact test's narrow window (sums and differences
// modulo 2^128, shifts, the full product of two limbs), giving the same
// integers as the compiler's type, which the unit tests check.
struct LimbPair {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  [[nodiscard]] static LimbPair product(std::uint64_t a, std::uint64_t b) {
    const Limbs<2> limbs = full_product(a, b);
    return {limbs[0], limbs[1]};
  }
  friend LimbPair operator+(LimbPair a, LimbPair b) {
    const std::uint64_t low_sum = a.low + b.low;
    return {low_sum, a.high + b.high + (low_sum < a.low ? 1U : 0U)};
  }
  friend LimbPair operator-(LimbPair a, LimbPair b) {
    return {a.low - b.low, a.high - b.high - (a.low < b.low ? 1U : 0U)};
  }
  // For a shift below 128. Two shifts of the limb that crosses over, as one
  // by 64 would be undefined.
  friend LimbPair operator<<(LimbPair value, unsigned shift) {
    if (shift >= 64U) {
      return {0, value.low << (shift - 64U)};
    }
    return {value.low << shift, (value.high << shift) | ((value.low >> 1U) >> (63U - shift))};
  }
  friend LimbPair operator>>(LimbPair value, unsigned shift) {
    if (shift >= 64U) {
      return {value.high >> (shift - 64U), 0};
    }
    return {(value.low >> shift) | ((value.high << 1U) << (63U - shift)), value.high >> shift};
  }
  friend bool operator==(LimbPair a, LimbPair b) { return a.low == b.low && a.high == b.high; }
  friend bool operator<(LimbPair a, LimbPair b) {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
  }
};

#if defined(__SIZEOF_INT128__)
__extension__ using Unsigned128 = unsigned __int128;
#else
using Unsigned128 = LimbPair;
#endif

// a * b in full as either kind of 128-bit integer.
template <typename Number>
[[nodiscard]] Number wide_product(std::uint64_t a, std::uint64_t b) {
  if constexpr (std::is_same_v<Number, LimbPair>) {
    return LimbPair::product(a, b);
  } else {
    return static_cast<Number>(a) * b;
  }
}

// The lower and the upper limb of either kind.
[[nodiscard]] inline Limbs<2> limbs_of(LimbPair value) { return {value.low, value.high}; }
#if defined(__SIZEOF_INT128__)
[[nodiscard]] inline Limbs<2> limbs_of(Unsigned128 value) {
  return {static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64U)};
}
#endif

// a * b of n + k limbs, in full.
template <std::size_t n, std::size_t k>
[[nodiscard]] Limbs<n + k> product(const Limbs<n>& a, const Limbs<k>& b) {
  Limbs<n + k> result{};
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < k; ++j) {
      // (2^64 - 1)^2 plus two numbers below 2^64 stays below 2^128.
      const Limbs<2> part = full_product(a[i], b[j]);
      std::uint64_t sum = part[0] + carry;
      std::uint64_t high = part[1] + (sum < carry ? 1U : 0U);
      sum += result[i + j];
      high += sum < result[i + j] ? 1U : 0U;
      result[i + j] = sum;
      carry = high;
    }
    result[i + k] = carry;
  }
  return result;
}

// a + b + carry modulo 2^(64 n), for a carry of 0 or 1.
template <std::size_t n>
[[nodiscard]] Limbs<n> sum(const Limbs<n>& a, const Limbs<n>& b, std::uint64_t carry = 0) {
  Limbs<n> result{};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t partial = a[i] + carry;
    result[i] = partial + b[i];
    carry = (partial < carry ? 1U : 0U) + (result[i] < partial ? 1U : 0U);
  }
  return result;
}

// a - b modulo 2^(64 n): a plus the two's complement of b.
template <std::size_t n>
[[nodiscard]] Limbs<n> difference(const Limbs<n>& a, Limbs<n> b) {
  for (std::uint64_t& limb : b) {
    limb = ~limb;
  }
  return sum(a, b, 1);
}

// The number of bits of a 64-bit number, 0 for 0.
[[nodiscard]] inline int bit_length(std::uint64_t value) {
#if defined(__GNUC__)
  return value == 0 ? 0 : 64 - __builtin_clzll(value);
#else
  int length = 0;
  for (; value != 0; value >>= 1U) {
    ++length;
  }
  return length;
#endif
}

// floor(value * 2^shift) modulo 2^(64 n), for a shift of either sign below
// 2^15 in size. Without branches on the shift, which varies from call to
// call: a limb outside the value reads as zero.
template <std::size_t n, std::size_t k>
[[nodiscard]] Limbs<n> shifted(const Limbs<k>& value, int shift) {
  // Result limb i holds the bits of value from 64 i - shift up: limbs
  // first_limb + i and the next, moved down by bit_shift. The bias keeps the
  // division's operand positive, so that it rounds down whatever the sign.
  constexpr int bias = 1 << 16;
  const auto from = static_cast<unsigned>(bias - shift);
  const int first_limb = static_cast<int>(from / 64U) - (bias / 64);
  const unsigned bit_shift = from % 64U;
  const auto limb = [&value](int index) -> std::uint64_t {
    // Unsigned, an index below 0 lies above k too.
    const auto position = static_cast<unsigned>(index);
    const std::uint64_t inside = position < k ? ~std::uint64_t{0} : 0;
    return value[position < k ? position : 0] & inside;
  };
  Limbs<n> result{};
  for (std::size_t i = 0; i < n; ++i) {
    const int index = first_limb + static_cast<int>(i);
    // Two shifts of the upper limb, as one by 64 would be undefined.
    result[i] = (limb(index) >> bit_shift) | ((limb(index + 1) << 1U) << (63U - bit_shift));
  }
  return result;
}

}  // namespace permittivity
