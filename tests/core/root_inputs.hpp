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

// A double d next to the square of a midpoint m = M 2^-53 between doubles in
// [1, 2), for any odd M, not only 2^53 + r: d = N 2^-52 with
// M^2 = N 2^54 + c (sqrt(d) just below m) or M^2 = N 2^54 - c (just above),
// for a small c. M is a root of +-c modulo 2^54, found 2-adically; then
// |m^2 - d| = c 2^-106 and sqrt(d) lies within c 2^-107 of m.
struct NearMidpointSquare {
  double d;
  double c;                  // m^2 - d is c 2^-106 ...
  bool root_below_midpoint;  // ... with this sign
};

// x with x^2 = c modulo 2^64, for c = 1 modulo 8: Hensel's lifting, a bit at
// a time (the unsigned arithmetic wraps modulo 2^64).
inline std::uint64_t two_adic_root(std::uint64_t c) {
  std::uint64_t x = 1;
  for (unsigned bit = 3; bit < 64; ++bit) {
    if ((((x * x) - c) >> bit) & 1U) {
      x += std::uint64_t{1} << (bit - 1);
    }
  }
  return x;
}

// Every such d for c from 1 up, as many as asked for: c = 1 modulo 8 gives
// roots below the midpoints, c = 7 modulo 8 above.
inline std::vector<NearMidpointSquare> near_midpoint_squares(std::size_t count) {
  constexpr std::uint64_t bit_54 = std::uint64_t{1} << 54U;
  constexpr std::uint64_t bit_53 = std::uint64_t{1} << 53U;
  constexpr std::uint64_t low_27 = (std::uint64_t{1} << 27U) - 1;
  std::vector<NearMidpointSquare> squares;
  for (std::uint64_t c = 1; squares.size() < count; c += 2) {
    const bool below = c % 8 == 1;
    if (!below && c % 8 != 7) {
      continue;
    }
    const std::uint64_t x = two_adic_root(below ? c : (0 - c)) % bit_54;
    for (const std::uint64_t root :
         {x, bit_54 - x, (x + bit_53) % bit_54, bit_54 - ((x + bit_53) % bit_54)}) {
      if (root < bit_53 || root >= bit_54 || squares.size() >= count) {
        continue;
      }
      // N = (M^2 -+ c) / 2^54 in 64-bit pieces: M = h 2^27 + l.
      const std::uint64_t h = root >> 27U;
      const std::uint64_t l = root & low_27;
      const std::uint64_t t = 2 * h * l;
      const std::uint64_t low = ((t & low_27) << 27U) + (l * l);
      const std::uint64_t n = (h * h) + (t >> 27U) + ((below ? low - c : low + c) >> 54U);
      const double d = static_cast<double>(n) * 0x1p-52;
      if (static_cast<std::uint64_t>(d * 0x1p52) == n) {  // N fits a double
        squares.push_back({d, static_cast<double>(c), below});
      }
    }
  }
  return squares;
}

// Random signs and a random power of four, which keeps every root's digits.
class ScaledSigns {
 public:
  ScaledSigns(std::uint64_t seed, int max_exponent)
      : bits_(seed), exponent_(-max_exponent, max_exponent) {}
  Complex operator()(double real, double imag) {
    const int scale = 2 * exponent_(bits_);
    return {std::ldexp(coin_(bits_) != 0 ? -real : real, scale),
            std::ldexp(coin_(bits_) != 0 ? -imag : imag, scale)};
  }

 private:
  std::mt19937_64 bits_;
  std::uniform_int_distribution<int> exponent_;
  std::uniform_int_distribution<int> coin_{0, 1};
};

// The larger part L, about sqrt(|eps'| + eps''^2 / (4 |eps'|)), moves by far
// less than its last bit with a tiny eps'': with eps' = d below a midpoint m,
// eps'' = 2 sqrt(d c) 2^-53 lifts L to within about c 2^-160 of m.
inline std::vector<Complex> tiny_loss_tunes_larger(std::size_t count) {
  ScaledSigns scaled(17, 250);
  std::vector<Complex> inputs;
  for (const NearMidpointSquare& square : near_midpoint_squares(2 * count)) {
    if (square.root_below_midpoint && inputs.size() < count) {
      inputs.push_back(scaled(square.d, 2.0 * std::sqrt(square.d * square.c) * 0x1p-53));
    }
  }
  return inputs;
}

// With eps'' = 2d both parts are sqrt(d); a tiny eps' = 2c 2^-106 moves L up
// and S down by c 2^-107, onto m: L where sqrt(d) lies below it, S where
// above.
inline std::vector<Complex> tiny_real_tunes_either(std::size_t count) {
  ScaledSigns scaled(29, 250);
  std::vector<Complex> inputs;
  for (const NearMidpointSquare& square : near_midpoint_squares(count)) {
    inputs.push_back(scaled(2.0 * square.c * 0x1p-106, 2.0 * square.d));
  }
  return inputs;
}

// The same squares as the pure loss 2d (both parts next to m) and as d with a
// loss far below its last bit (the larger part next to m).
inline std::vector<Complex> two_adic_midpoints(std::size_t count) {
  ScaledSigns scaled(31, 400);
  std::vector<Complex> inputs;
  for (const NearMidpointSquare& square : near_midpoint_squares(count)) {
    inputs.push_back(inputs.size() % 2 == 0 ? scaled(0.0, 2.0 * square.d)
                                            : scaled(square.d, square.d * 0x1p-100));
  }
  return inputs;
}

// The exact test sums m^4, A m^2 and (B/2)^2 in a window below the largest
// term's highest bit (256 bits, or 128 for the narrow one); a term that
// reaches below it is floored. With eps = d 2^-k + 2d i both parts lie next
// to the midpoint m near sqrt(d), moved by about 2^-(k+2), and A m^2 is about
// 2^-k of m^4: for k from 86 to 110 it lies whole in the window or reaches
// below its last bit. With eps = d + 2d 2^-j i the larger part lies next to
// m, moved by about 2^-(2j+1), and (B/2)^2 is 2^-2j of m^4: for j from 45 to
// 90 the same.
inline std::vector<Complex> across_window_edges(std::size_t count) {
  ScaledSigns scaled(41, 250);
  std::mt19937_64 bits(43);
  std::uniform_int_distribution<int> cross_shift(86, 110);
  std::uniform_int_distribution<int> constant_shift(45, 90);
  std::vector<Complex> inputs;
  for (const NearMidpointSquare& square : near_midpoint_squares(count)) {
    inputs.push_back(inputs.size() % 2 == 0
                         ? scaled(std::ldexp(square.d, -cross_shift(bits)), 2.0 * square.d)
                         : scaled(square.d, std::ldexp(2.0 * square.d, -constant_shift(bits))));
  }
  return inputs;
}

// Roots next to midpoints at the ends of the range (d lies in [1, 4)): the
// pure loss 2d 2^1020, next to the largest double, and d 2^1020 with a loss
// 2^-100 of it, whose parts lie near 2^510 and, for the smaller, 2^409; the
// pure loss 2d 2^-1022 and d 2^-1022 with a subnormal loss, whose larger part
// lies near 2^-511 and the smaller anywhere near 2^-563.
inline std::vector<Complex> extreme_midpoints(std::size_t count) {
  std::mt19937_64 bits(47);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<std::uint64_t> subnormal_units(1, (std::uint64_t{1} << 52U) - 1);
  const auto sign = [&](double value) { return coin(bits) != 0 ? -value : value; };
  std::vector<Complex> inputs;
  for (const NearMidpointSquare& square : near_midpoint_squares(count)) {
    const double d = square.d;
    switch (inputs.size() % 4) {
      case 0:
        inputs.emplace_back(0.0, sign(2.0 * d * 0x1p1020));
        break;
      case 1:
        inputs.emplace_back(sign(d * 0x1p1020), sign(d * 0x1p920));
        break;
      case 2:
        inputs.emplace_back(0.0, sign(2.0 * d * 0x1p-1022));
        break;
      default:
        inputs.emplace_back(sign(d * 0x1p-1022),
                            sign(static_cast<double>(subnormal_units(bits)) * 0x1p-1074));
        break;
    }
  }
  return inputs;
}

// With eps' = 4^p the larger part is 2^p but for a term far below its last
// bit, and S = eps'' 2^-(p+1) less than that term: with eps'' an odd multiple
// of 2^(p-1074), S lies just below a midpoint between subnormals.
inline std::vector<Complex> loss_tunes_subnormal_smaller(std::size_t count) {
  std::mt19937_64 bits(37);
  std::uniform_int_distribution<int> exponent(0, 500);
  std::uniform_int_distribution<std::uint64_t> odd_part(0, (std::uint64_t{1} << 51U) - 1);
  std::uniform_int_distribution<int> width(1, 51);
  std::uniform_int_distribution<int> coin(0, 1);
  std::vector<Complex> inputs;
  for (std::size_t i = 0; i < count; ++i) {
    const int p = exponent(bits);
    const auto odd = static_cast<double>(((odd_part(bits) >> (51 - width(bits))) * 2) + 1);
    const double real = std::ldexp(1.0, 2 * p);
    const double imag = std::ldexp(odd, p - 1074);
    inputs.emplace_back(coin(bits) != 0 ? -real : real, coin(bits) != 0 ? -imag : imag);
  }
  return inputs;
}

// Permittivities on both sides of each place where the fast path changes
// its method, each with a part of the root next to a midpoint: d = 1 + r 2^-52
// for an odd r below 2^10 has its root r^2 2^-107 or so below the midpoint
// 1 + r 2^-53, from far inside the bound's margin of 2^-90 to well outside
// it, so that some parts are tested exactly and the others decided by the bound near
// its limit. Times 4^p, d and 2d are eps' or eps'' next to the edges of the
// parts taken unscaled (2^-224 and 2^224), and the other part is 2^-450 of
// the scale, just below, at or just above what the fast path leaves out.
inline std::vector<Complex> across_path_changes(std::size_t count) {
  std::mt19937_64 bits(450);
  std::uniform_int_distribution<int> small_odd(0, 511);
  std::uniform_int_distribution<int> scaled_exponent(-200, 100);
  std::uniform_int_distribution<int> coin(0, 1);
  constexpr std::array<double, 3> around_one{1.0 - 0x1p-53, 1.0, 1.0 + 0x1p-52};
  std::vector<Complex> inputs;
  while (inputs.size() < count) {
    const double d = 1.0 + ((2.0 * small_odd(bits) + 1.0) * 0x1p-52);
    const int p = scaled_exponent(bits);
    const double scale = std::ldexp(1.0, 2 * p);
    const double negligible = std::ldexp(0x1p-450, 2 * p);
    for (const double nudge : around_one) {
      inputs.emplace_back(d * scale, negligible * nudge);          // eps'' left out or not
      inputs.emplace_back(2 * negligible * nudge, 2 * d * scale);  // eps' left out or not
    }
    for (const int edge : {111, 112, -62, -63}) {  // the unscaled range's edges, either side
      const double edge_scale = std::ldexp(1.0, 2 * edge);
      inputs.emplace_back(d * edge_scale, d * edge_scale * 0x1p-100);
      inputs.emplace_back(d * edge_scale * 0x1p-100, 2 * d * edge_scale);
    }
    if (coin(bits) != 0) {
      for (Complex& eps : inputs) {
        eps = {-eps.real(), eps.imag()};
      }
    }
  }
  inputs.resize(count);
  return inputs;
}

// Both parts below the normal range, of any bits and signs, and pairs with
// one part at the smallest normal double or just below it.
inline std::vector<Complex> subnormal_pairs(std::size_t count) {
  std::mt19937_64 bits(1022);
  std::uniform_int_distribution<std::uint64_t> fraction(1, (std::uint64_t{1} << 52U) - 1);
  std::uniform_int_distribution<int> coin(0, 1);
  const auto subnormal = [&] {
    const std::uint64_t pattern = fraction(bits) >> std::uniform_int_distribution<int>(0, 51)(bits);
    double value = 0.0;
    std::memcpy(&value, &pattern, sizeof value);
    return coin(bits) != 0 ? -value : value;
  };
  std::vector<Complex> inputs;
  while (inputs.size() < count) {
    const double edge = coin(bits) != 0 ? 0x1p-1022 : std::nextafter(0x1p-1022, 0.0);
    inputs.emplace_back(subnormal(), subnormal());
    inputs.emplace_back(edge, subnormal());
    inputs.emplace_back(subnormal(), -edge);
  }
  inputs.resize(count);
  return inputs;
}

}  // namespace permittivity::root_inputs
