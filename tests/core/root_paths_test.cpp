#include "physics/root_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "root_inputs.hpp"

namespace permittivity::detail {
namespace {

using root_inputs::all_magnitudes_and_signs;
using root_inputs::next_to_midpoints;
using root_inputs::random_magnitudes;
using root_inputs::table_like;

using Complex = std::complex<double>;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A root as GoogleTest shows it: both parts in full, and how it was decided.
void PrintTo(const RootResult& result, std::ostream* os) {
  *os << std::hexfloat << result.root << std::defaultfloat << " (" << result.parts_walked
      << " parts walked)";
}

namespace {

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
        << std::hexfloat << eps << ": fast " << testing::PrintToString(fast) << ", exact "
        << testing::PrintToString(exact);
    ++counts.inputs;
    counts.walked += fast.parts_walked > 0 ? 1 : 0;
  }
  return counts;
}

TEST(RootPaths, AllMagnitudesAreDecidedFastAndAlikeByBoth) {
  const PathCounts counts = expect_fast_equals_exact(all_magnitudes_and_signs(60000));
  EXPECT_EQ(counts.walked, 0);
}

TEST(RootPaths, DecimalsOfAllMagnitudesAreDecidedFastAndAlikeByBoth) {
  const PathCounts counts = expect_fast_equals_exact(random_magnitudes(20000));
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

// Inputs whose root has a part within about 2^-90 of its size of a midpoint
// or much closer, each construction moving one part by far less than its last
// bit: the fast path must leave to the walk what its bound cannot decide, and
// agree with it on everything else.
TEST(RootPaths, TinyLossTuningTheLargerPartAgreesWithTheWalk) {
  const PathCounts counts = expect_fast_equals_exact(root_inputs::tiny_loss_tunes_larger(4000));
  EXPECT_EQ(counts.walked, counts.inputs);
}

TEST(RootPaths, TinyRealPartTuningEitherPartAgreesWithTheWalk) {
  const PathCounts counts = expect_fast_equals_exact(root_inputs::tiny_real_tunes_either(4000));
  EXPECT_GT(counts.walked, counts.inputs / 2);
}

TEST(RootPaths, TwoAdicMidpointsAgreeWithTheWalk) {
  const PathCounts counts = expect_fast_equals_exact(root_inputs::two_adic_midpoints(4000));
  EXPECT_GT(counts.walked, counts.inputs / 2);
}

TEST(RootPaths, LossTuningASubnormalSmallerPartAgreesWithTheWalk) {
  const PathCounts counts =
      expect_fast_equals_exact(root_inputs::loss_tunes_subnormal_smaller(4000));
  EXPECT_EQ(counts.walked, counts.inputs);
}

TEST(RootPaths, TheWalkDecidesEveryPartWhenAsked) {
  EXPECT_EQ(refractive_index_by({3, 4}, RootPath::exact_only).parts_walked, 2);
  EXPECT_EQ(refractive_index_by({3, 4}, RootPath::fast_where_proven).parts_walked, 0);
  // Each part is walked on its own flag: here only the subnormal smaller
  // part lies too near a midpoint for the bound.
  EXPECT_EQ(refractive_index_by({1, 0x1p-1074}, RootPath::fast_where_proven).parts_walked, 1);
  // On the real axis the IEEE square root is the nearest double already.
  EXPECT_EQ(refractive_index_by({2, 0}, RootPath::exact_only).parts_walked, 0);
}

}  // namespace
}  // namespace permittivity::detail
