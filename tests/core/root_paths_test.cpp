#include "physics/root_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "physics/exact_number.hpp"
#include "root_inputs.hpp"

namespace permittivity::detail {
namespace {

using root_inputs::all_magnitudes_and_signs;
using root_inputs::next_to_midpoints;
using root_inputs::random_magnitudes;
using root_inputs::table_like;

using Complex = std::complex<double>;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The midpoint between a positive double and the next one up or down.
ExactNumber midpoint(double value, double towards) {
  return (ExactNumber::of(value) + ExactNumber::of(std::nextafter(value, towards))).scaled(-1);
}

// Whether both parts of a root of a finite eps with eps'' != 0 are the
// doubles nearest to the exact parts, told by exact arithmetic from the
// midpoints on either side: with A = |eps'| and B = |eps''|, the larger part
// L lies above m exactly when m^2 < A or (B/2)^2 > m^2 (m^2 - A), and the
// smaller S when (B/2)^2 > m^2 (m^2 + A), as L^2 - S^2 = A and 2 L S = B.
bool parts_are_nearest(Complex eps, Complex root) {
  const ExactNumber a = ExactNumber::of(std::fabs(eps.real()));
  const ExactNumber half_b = ExactNumber::of(std::fabs(eps.imag())).scaled(-1);
  const ExactNumber quarter_b_squared = half_b * half_b;
  const auto larger_above = [&](const ExactNumber& m) {
    const ExactNumber m_squared = m * m;
    return m_squared < a || m_squared * (m_squared - a) < quarter_b_squared;
  };
  const auto smaller_above = [&](const ExactNumber& m) {
    const ExactNumber m_squared = m * m;
    return m_squared * (m_squared + a) < quarter_b_squared;
  };
  const bool real_is_larger = !std::signbit(eps.real());
  const double larger = real_is_larger ? root.real() : std::fabs(root.imag());
  const double smaller = real_is_larger ? std::fabs(root.imag()) : root.real();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  return larger_above(midpoint(larger, 0.0)) && !larger_above(midpoint(larger, infinity)) &&
         (smaller == 0.0 || smaller_above(midpoint(smaller, 0.0))) &&
         !smaller_above(midpoint(smaller, infinity));
}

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

TEST(RootPaths, TheMidpointsTellANeighbourFromTheNearestDouble) {
  EXPECT_TRUE(parts_are_nearest({3, 4}, {2, 1}));
  EXPECT_FALSE(parts_are_nearest({3, 4}, {std::nextafter(2.0, 3.0), 1}));
  EXPECT_FALSE(parts_are_nearest({3, 4}, {2, std::nextafter(1.0, 0.0)}));
  EXPECT_TRUE(parts_are_nearest({-3, -4}, {1, -2}));
  EXPECT_FALSE(parts_are_nearest({-3, -4}, {1, -std::nextafter(2.0, 0.0)}));
}

// Where the fast path changes its method (parts taken unscaled or scaled, a
// part left out beside the other or not), with roots next to midpoints: it
// agrees with the walk and with the midpoints themselves, decides some parts
// by its bound and leaves others to the walk.
TEST(RootPaths, EitherSideOfEachChangeOfMethodAgreesWithTheMidpoints) {
  const std::vector<Complex> inputs = root_inputs::across_path_changes(6000);
  const PathCounts counts = expect_fast_equals_exact(inputs);
  EXPECT_GT(counts.walked, counts.inputs / 10);
  EXPECT_LT(counts.walked, counts.inputs * 9 / 10);
  for (const Complex eps : inputs) {
    EXPECT_TRUE(parts_are_nearest(eps, refractive_index_by(eps, RootPath::fast_where_proven).root))
        << std::hexfloat << eps;
  }
}

// Both parts below the normal range are scaled up by 4^64 and the root back
// by 2^64, for the fast path and the walk alike: the midpoints tell.
TEST(RootPaths, SubnormalPairsAreTheNearestDoubles) {
  for (const Complex eps : root_inputs::subnormal_pairs(3000)) {
    EXPECT_TRUE(parts_are_nearest(eps, refractive_index_by(eps, RootPath::fast_where_proven).root))
        << std::hexfloat << eps;
  }
}

// Where eps' is negligible beside eps'' both parts are one rounding of
// sqrt(eps''/2); a root next to a midpoint is still walked.
TEST(RootPaths, NegligibleRealPartKeepsBothPartsAlike) {
  // 2 (1 + 2^-52) has its root 2^-107 below the midpoint 1 + 2^-53.
  const RootResult near = refractive_index_by({0x1p-600, 2 + 0x1p-51}, RootPath::fast_where_proven);
  EXPECT_EQ(near.parts_walked, 2);
  EXPECT_TRUE(same_bits(near.root.real(), 1.0) && same_bits(near.root.imag(), 1.0));
  // 8i: both parts 2, the real part 2 + 2^-600 (above) and the loss part below it.
  const RootResult exact = refractive_index_by({0x1p-598, -8}, RootPath::fast_where_proven);
  EXPECT_EQ(exact.parts_walked, 0);
  EXPECT_TRUE(same_bits(exact.root.real(), 2.0) && same_bits(exact.root.imag(), -2.0));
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
