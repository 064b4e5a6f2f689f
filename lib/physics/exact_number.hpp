// Non-negative binary numbers held without rounding: an integer significand
// times a power of two. They decide where an irrational root lies relative to
// the midpoint between two doubles, which no floating-point evaluation can do
// for every input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace permittivity {

class ExactNumber {
 public:
  ExactNumber() = default;  // zero

  // The value of a non-negative finite double, subnormals included.
  [[nodiscard]] static ExactNumber of(double value);

  // The number times 2^exponent, exactly.
  [[nodiscard]] ExactNumber scaled(int exponent) const;

  friend ExactNumber operator+(const ExactNumber& a, const ExactNumber& b);
  // Requires a >= b.
  friend ExactNumber operator-(const ExactNumber& a, const ExactNumber& b);
  friend ExactNumber operator*(const ExactNumber& a, const ExactNumber& b);
  friend bool operator<(const ExactNumber& a, const ExactNumber& b);
  friend bool operator==(const ExactNumber& a, const ExactNumber& b);

  // Up to 4096 bits. The widest number formed is m^2 (m^2 + A) for a midpoint
  // m of the smaller part of the root and a part A of the permittivity, with
  // m just below 2^-1021 and A near 2^1024: m^2 + A runs from 2^1024 down to
  // a lowest bit at 2^-2150, and its product with m^2 (below 2^-2042, also a
  // multiple of 2^-2150) spans 3282 bits, 104 digits when they start on any
  // bit, formed in 105 before trimming. A midpoint of the larger part, up to
  // 1.0987 * 2^512 at (DBL_MAX, DBL_MAX), has its lowest bit far above that.
  static constexpr std::size_t capacity = 128;

 private:
  static constexpr int digit_bits = 32;

  ExactNumber(std::uint64_t significand, int exponent);

  // Position just above the highest set bit: the number is below 2^top().
  [[nodiscard]] int top() const;
  // The same number with its lowest digit at 2^exponent, which must not be
  // above the current one.
  [[nodiscard]] ExactNumber aligned_to(int exponent) const;
  // Drops zero digits at either end, so that sizes stay small.
  void trim();
  // The 32 bits of the number from 2^position up.
  [[nodiscard]] std::uint32_t bits_from(int position) const;

  // value = sum of digits_[i] * 2^(32 i + exponent_), for i < size_
  std::array<std::uint32_t, capacity> digits_{};
  std::size_t size_ = 0;
  int exponent_ = 0;
};

}  // namespace permittivity
