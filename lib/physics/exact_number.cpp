/*
 * Does exact arithmetic on 32-bit digits, lowest first, with 64-bit intermediates for carries and
 * borrows. Doubles enter through of(), are combined by +, - and *, and end in a comparison. Sums
 * and differences first bring both operands to the lower exponent with aligned_to(), and each
 * result passes through trim(). Two rules hold between calls: zero has size_ 0, and digits at or
 * above size_ are zero, so loops may read past the shorter operand.
 */
#include "physics/exact_number.hpp"

#include <algorithm>
#include <cstring>

namespace permittivity {
namespace {

using Digit = std::uint32_t;
using Wide = std::uint64_t;

int bit_length(Digit digit) {
  int length = 0;
  for (; digit != 0; digit >>= 1U) {
    ++length;
  }
  return length;
}

}  // namespace

ExactNumber::ExactNumber(std::uint64_t significand, int exponent) : size_(2), exponent_(exponent) {
  digits_[0] = static_cast<Digit>(significand);
  digits_[1] = static_cast<Digit>(significand >> 32U);
  trim();
}

// For 1.0 the biased exponent is 1023, giving 2^52 * 2^-52, which trim() reduces to the single
// digit 2^20 with exponent -20.
ExactNumber ExactNumber::of(double value) {
  // IEEE 754 binary64: a biased exponent of 11 bits over 52 fraction bits;
  // the biased exponent 0 holds zero and the subnormals, without the
  // implicit leading bit.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52U) - 1;
  // The sign bit would land in this value too, hence the need for a non-negative input.
  const auto biased_exponent = static_cast<int>(bits >> 52U);
  const std::uint64_t fraction = bits & fraction_mask;
  if (biased_exponent == 0) {
    return {fraction, -1074};
  }
  return {fraction | (fraction_mask + 1), biased_exponent - 1075};
}

ExactNumber ExactNumber::scaled(int exponent) const {
  ExactNumber result = *this;
  result.exponent_ += exponent;
  return result;
}

// Needs a nonzero number, as size_ - 1 would wrap for size 0.
int ExactNumber::top() const {
  return exponent_ + (digit_bits * static_cast<int>(size_ - 1)) + bit_length(digits_[size_ - 1]);
}

ExactNumber ExactNumber::aligned_to(int exponent) const {
  const auto shift = static_cast<unsigned>(exponent_ - exponent);
  const std::size_t digit_shift = shift / digit_bits;
  const unsigned bit_shift = shift % digit_bits;
  ExactNumber result;
  result.exponent_ = exponent;
  // One digit more than the shift needs, for the bits pushed out of the top digit.
  result.size_ = size_ + digit_shift + 1;
  for (std::size_t i = 0; i < size_; ++i) {
    const Wide moved = Wide{digits_[i]} << bit_shift;
    // Merged with OR because the previous step left its spilled high bits here; the two never
    // overlap.
    result.digits_[i + digit_shift] |= static_cast<Digit>(moved);
    result.digits_[i + digit_shift + 1] = static_cast<Digit>(moved >> 32U);
  }
  return result;
}

void ExactNumber::trim() {
  while (size_ > 0 && digits_[size_ - 1] == 0) {
    --size_;
  }
  std::size_t low_zeros = 0;
  while (low_zeros < size_ && digits_[low_zeros] == 0) {
    ++low_zeros;
  }
  if (low_zeros > 0) {
    std::copy(digits_.begin() + static_cast<std::ptrdiff_t>(low_zeros),
              digits_.begin() + static_cast<std::ptrdiff_t>(size_), digits_.begin());
    // Clears the stale copies left above the new top, which later sums and differences would
    // otherwise read as digits.
    std::fill(digits_.begin() + static_cast<std::ptrdiff_t>(size_ - low_zeros),
              digits_.begin() + static_cast<std::ptrdiff_t>(size_), Digit{0});
    size_ -= low_zeros;
    exponent_ += digit_bits * static_cast<int>(low_zeros);
  }
}

ExactNumber operator+(const ExactNumber& a, const ExactNumber& b) {
  if (a.size_ == 0 || b.size_ == 0) {
    return a.size_ == 0 ? b : a;
  }
  const int exponent = std::min(a.exponent_, b.exponent_);
  ExactNumber sum = a.aligned_to(exponent);
  const ExactNumber addend = b.aligned_to(exponent);
  sum.size_ = std::max(sum.size_, addend.size_) + 1;
  Wide carry = 0;
  for (std::size_t i = 0; i < sum.size_; ++i) {
    carry += Wide{sum.digits_[i]} + addend.digits_[i];
    sum.digits_[i] = static_cast<Digit>(carry);
    carry >>= 32U;
  }
  sum.trim();
  return sum;
}

ExactNumber operator-(const ExactNumber& a, const ExactNumber& b) {
  if (b.size_ == 0) {
    return a;
  }
  const int exponent = std::min(a.exponent_, b.exponent_);
  ExactNumber difference = a.aligned_to(exponent);
  const ExactNumber subtrahend = b.aligned_to(exponent);
  Wide borrow = 0;
  for (std::size_t i = 0; i < difference.size_; ++i) {
    // Held in 64 bits, since a digit of 2^32 - 1 plus a borrow is 2^32.
    const Wide taken = Wide{subtrahend.digits_[i]} + borrow;
    borrow = difference.digits_[i] < taken ? 1 : 0;
    difference.digits_[i] = static_cast<Digit>(difference.digits_[i] - taken);
  }
  difference.trim();
  return difference;
}

ExactNumber operator*(const ExactNumber& a, const ExactNumber& b) {
  ExactNumber product;
  if (a.size_ == 0 || b.size_ == 0) {
    return product;
  }
  product.exponent_ = a.exponent_ + b.exponent_;
  product.size_ = a.size_ + b.size_;
  for (std::size_t i = 0; i < a.size_; ++i) {
    Wide carry = 0;
    for (std::size_t j = 0; j < b.size_; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two values of at most 2^32 - 1 is at most 2^64 - 1.
      carry += (Wide{a.digits_[i]} * b.digits_[j]) + product.digits_[i + j];
      product.digits_[i + j] = static_cast<Digit>(carry);
      carry >>= 32U;
    }
    product.digits_[i + b.size_] = static_cast<Digit>(carry);
  }
  product.trim();
  return product;
}

bool operator<(const ExactNumber& a, const ExactNumber& b) {
  if (a.size_ == 0 || b.size_ == 0) {
    return b.size_ != 0;
  }
  if (a.top() != b.top()) {
    return a.top() < b.top();
  }
  // The same top bit: compare 32 bits at a time from there down, each
  // number read in place at the other's digit boundaries, without copies.
  const int lowest = std::min(a.exponent_, b.exponent_);
  constexpr int width = ExactNumber::digit_bits;
  // With top 40 and lowest 0 the positions are 8 and -24; the last read may reach below both
  // numbers, where bits_from gives zeros.
  for (int position = a.top() - width; position > lowest - width; position -= width) {
    const Digit left = a.bits_from(position);
    const Digit right = b.bits_from(position);
    if (left != right) {
      return left < right;
    }
  }
  return false;
}

Digit ExactNumber::bits_from(int position) const {
  // The 32 bits of the number from 2^position up, zeros outside it.
  const long offset = static_cast<long>(position) - exponent_;
  const auto digit_at = [this](long index) -> Wide {
    return index >= 0 && index < static_cast<long>(size_) ? digits_[static_cast<std::size_t>(index)]
                                                          : 0;
  };
  // Division rounded down for negative offsets too, so that the shift stays within 0 to 31: offset
  // -24 gives index -1 and shift 8.
  const long index = offset >= 0 ? offset / digit_bits : -((-offset + digit_bits - 1) / digit_bits);
  const auto shift = static_cast<unsigned>(offset - (index * digit_bits));
  const Wide pair = digit_at(index) | (digit_at(index + 1) << 32U);
  return static_cast<Digit>(pair >> shift);
}

// Compares values, so zeros with different exponents are equal.
bool operator==(const ExactNumber& a, const ExactNumber& b) { return !(a < b) && !(b < a); }

}  // namespace permittivity
