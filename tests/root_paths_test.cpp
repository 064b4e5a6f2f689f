#include "root_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace permittivity::detail {
namespace {

using Complex = std::complex<double>;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Any finite double of either sign, every exponent as likely as every other.
double any_double(std::mt19937_64& bits) {
  std::uint64_t pattern = bits();
  while (((pattern >> 52U) & 0x7ffU) == 0x7ffU) {  // infinities and NaNs
    pattern = bits();
  }
  double value = 0.0;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

std::vector<Complex> all_magnitudes_and_signs(int count) {
  std::mt19937_64 bits(20261220);
  std::vector<Complex> inputs;
  for (int i = 0; i < count; ++i) {
    inputs.emplace_back(any_double(bits), any_double(bits));
  }
  return inputs;
}

// What the table passes: eps' from 1 to 11, eps'' from 0 to 1.
std::vector<Complex> table_like(int count) {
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
std::vector<Complex> next_to_midpoints(int count) {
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

struct PathCounts {
  int inputs = 0;
  int walked = 0;  // inputs with at least one part decided by the walk
};

// Checks that the fast path gives, bit for bit, the exact walk's decision.
PathCounts expect_fast_equals_exact(const std::vector<Complex>& inputs) {
  PathCounts counts;
  for (const Complex eps : inputs) {
    const RootResult fast = refractive_index_by(eps, RootPath::fast_where_proven);
    const RootResult exact = refractive_index_by(eps, RootPath::exact_only);
    EXPECT_TRUE(same_bits(fast.root.real(), exact.root.real()) &&
                same_bits(fast.root.imag(), exact.root.imag()))
        << std::hexfloat << eps << ": fast " << fast.root << ", exact " << exact.root;
    ++counts.inputs;
    counts.walked += fast.parts_walked > 0 ? 1 : 0;
  }
  return counts;
}

TEST(RootPaths, AllMagnitudesAreDecidedFastAndAlikeByBoth) {
  const PathCounts counts = expect_fast_equals_exact(all_magnitudes_and_signs(60000));
  EXPECT_EQ(counts.walked, 0);
}

TEST(RootPaths, TableLikeInputsAreDecidedFastAndAlikeByBoth) {
  const PathCounts counts = expect_fast_equals_exact(table_like(30000));
  EXPECT_EQ(counts.walked, 0);
}

TEST(RootPaths, RootsNextToMidpointsTakeTheWalk) {
  const PathCounts counts = expect_fast_equals_exact(next_to_midpoints(12000));
  EXPECT_EQ(counts.walked, counts.inputs);
}

TEST(RootPaths, TheWalkDecidesEveryPartWhenAsked) {
  EXPECT_EQ(refractive_index_by({3, 4}, RootPath::exact_only).parts_walked, 2);
  EXPECT_EQ(refractive_index_by({3, 4}, RootPath::fast_where_proven).parts_walked, 0);
  // On the real axis the IEEE square root is the nearest double already.
  EXPECT_EQ(refractive_index_by({2, 0}, RootPath::exact_only).parts_walked, 0);
}

}  // namespace
}  // namespace permittivity::detail
