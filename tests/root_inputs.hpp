// Sets of permittivities for the refractive index, shared by its tests and
// its benchmark: every magnitude and sign, as decimals and as any bit
// pattern, the table's own range, and roots next to midpoints between
// doubles.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace permittivity::root_inputs {

using Complex = std::complex<double>;

// Any finite double of either sign, every exponent as likely as every other.
inline double any_double(std::mt19937_64& bits) {
  std::uint64_t pattern = bits();
  while (((pattern >> 52U) & 0x7ffU) == 0x7ffU) {  // infinities and NaNs
    pattern = bits();
  }
  double value = 0.0;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

inline std::vector<Complex> all_magnitudes_and_signs(int count) {
  std::mt19937_64 bits(20261220);
  std::vector<Complex> inputs;
  for (int i = 0; i < count; ++i) {
    inputs.emplace_back(any_double(bits), any_double(bits));
  }
  return inputs;
}

// Decimal values of up to 17 digits, as exact_reference.random_magnitudes
// makes them for the end-to-end tests: exponents from 1e-320 to 1e307 for
// half of the parts and from 1e-8 to 1e8 for the others, both signs.
inline std::vector<Complex> random_magnitudes(int count) {
  std::mt19937_64 bits(1729);
  std::uniform_int_distribution<int> digits(1, 17);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> wide_exponent(-320, 307);
  std::uniform_int_distribution<int> narrow_exponent(-8, 8);
  std::uniform_int_distribution<int> coin(0, 1);
  const auto part = [&] {
    const int exponent = coin(bits) != 0 ? wide_exponent(bits) : narrow_exponent(bits);
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%s%.*fe%d", coin(bits) != 0 ? "-" : "",
                  digits(bits) - 1, mantissa(bits), exponent);
    return std::strtod(text.data(), nullptr);
  };
  std::vector<Complex> inputs;
  for (int i = 0; i < count; ++i) {
    const double real = part();
    inputs.emplace_back(real, part());
  }
  return inputs;
}

// What the table passes: eps' from 1 to 11, eps'' from 0 to 1.
inline std::vector<Complex> table_like(int count) {
  std::mt19937_64 bits(4711);
  std::uniform_real_distribution<double> real(1.0, 11.0);
  std::uniform_real_distribution<double> loss(0.0, 1.0);
  std::vector<Complex> inputs;
  for (int i = 0; i < count; ++i) {
    inputs.emplace_back(real(bits), loss(bits));
  }
  return inputs;
}

// Permittivities whose root has a part within 2^-91 of its size of a
// midpoint m = M 2^-53 or M 2^-54 between doubles, for M = 2^53 + r or
// 2^54 - r with a small odd r. Then m^2 is 1 + r 2^-52 + r^2 2^-106 or
// 1 - r 2^-53 + r^2 2^-108, and drops its last term as a double d: sqrt(d)
// lies within r^2 2^-107 of m. With eps = 2d i (or with a real part far
// below the last bit of d), both parts of the root are sqrt(d), or very
// nearly; a power of four keeps all that.
inline std::vector<Complex> next_to_midpoints(int count) {
  std::mt19937_64 bits(1075);
  std::uniform_int_distribution<int> small_odd(0, 127);
  std::uniform_int_distribution<int> exponent(-400, 400);
  std::vector<Complex> inputs;
  for (int i = 0; i < count; ++i) {
    const double r = 2.0 * small_odd(bits) + 1.0;
    const double m_squared = i % 2 == 0 ? 1.0 + (r * 0x1p-52) : 1.0 - (r * 0x1p-53);
    const double d = std::ldexp(m_squared, 2 * exponent(bits));
    const double real = i % 3 == 0 ? 0.0 : std::ldexp(d, -100) * (i % 3 == 1 ? 1 : -1);
    inputs.emplace_back(real, (i % 4 == 0 ? -2.0 : 2.0) * d);
  }
  return inputs;
}

}  // namespace permittivity::root_inputs
