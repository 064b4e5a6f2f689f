#include "physics/root_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "physics/exact_number.hpp"
#include "physics/humidity_model.hpp"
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
  *os << std::hexfloat << result.root << std::defaultfloat << " (" << result.parts_tested
      << " parts tested, " << result.parts_by_exact_number << " by ExactNumber)";
}

namespace {

struct PathCounts {
  int inputs = 0;
  int tested = 0;            // inputs with a part that the fast path left to the exact test
  int window_fell_back = 0;  // inputs where both windows left a part to ExactNumber
  int narrow_fell_back = 0;  // the same for the narrow window alone
};

// refractive_indices over the inputs, against the roots that
// ExactNumber alone decides: from the first, and from the second, which
// makes the count odd and puts every input in the other lane of its pair.
void expect_batch_agrees(const std::vector<Complex>& inputs, const std::vector<Complex>& exact) {
  for (const std::size_t first : {std::size_t{0}, std::size_t{1}}) {
    const std::size_t count = inputs.size() - first;
    std::vector<double> real(count);
    std::vector<double> imaginary(count);
    for (std::size_t i = 0; i < count; ++i) {
      real[i] = inputs[first + i].real();
      imaginary[i] = inputs[first + i].imag();
    }
    std::vector<double> root_real(count);
    std::vector<double> root_imaginary(count);
    refractive_indices(real.data(), imaginary.data(), root_real.data(), root_imaginary.data(),
                       count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_TRUE(same_bits(root_real[i], exact[first + i].real()) &&
                  same_bits(root_imaginary[i], exact[first + i].imag()))
          << std::hexfloat << inputs[first + i] << ": " << Complex{root_real[i], root_imaginary[i]}
          << " as input " << i << " of " << count << ", ExactNumber " << exact[first + i];
    }
  }
}

// Checks that every path gives, bit for bit, what ExactNumber alone decides:
// the fast path, alone and two at a time, and the exact test in both windows
// and in the narrow one alone, each made for every part (the proven ones
// too), and that the fast path falls back to ExactNumber no more often than
// the windows do. Where asked, it also checks the fast path's root against the
// midpoints on both sides of each part, which tells a wrong candidate or side
// apart.
PathCounts expect_paths_agree(const std::vector<Complex>& inputs, bool check_midpoints = false) {
  PathCounts counts;
  std::vector<Complex> exact_roots;
  for (const Complex eps : inputs) {
    const RootResult exact = refractive_index_by(eps, RootPath::exact_only);
    exact_roots.push_back(exact.root);
    const auto expect_same = [&](RootPath path, const char* name) {
      const RootResult result = refractive_index_by(eps, path);
      EXPECT_TRUE(same_bits(result.root.real(), exact.root.real()) &&
                  same_bits(result.root.imag(), exact.root.imag()))
          << std::hexfloat << eps << ": " << name << " " << testing::PrintToString(result)
          << ", ExactNumber " << testing::PrintToString(exact);
      return result;
    };
    const RootResult fast = expect_same(RootPath::fast_where_proven, "fast");
    const RootResult window = expect_same(RootPath::every_part_tested, "window");
    const RootResult narrow = expect_same(RootPath::narrow_window, "narrow window");
    // The fast path tests some of the parts, each at the same midpoint and in
    // the same windows: it leaves no more of them to ExactNumber than the
    // windows do, so that it never skips a window that can tell.
    EXPECT_LE(fast.parts_by_exact_number, window.parts_by_exact_number)
        << std::hexfloat << eps << ": fast " << testing::PrintToString(fast) << ", window "
        << testing::PrintToString(window);
    if (check_midpoints) {
      EXPECT_TRUE(parts_are_nearest(eps, fast.root)) << std::hexfloat << eps;
    }
    ++counts.inputs;
    counts.tested += fast.parts_tested > 0 ? 1 : 0;
    counts.window_fell_back += window.parts_by_exact_number > 0 ? 1 : 0;
    counts.narrow_fell_back += narrow.parts_by_exact_number > 0 ? 1 : 0;
  }
  expect_batch_agrees(inputs, exact_roots);
  return counts;
}

// How many of a set's inputs a count must reach.
enum class Share { none, some, most, all, any };

void expect_share(int count, int inputs, Share share, const char* what) {
  switch (share) {
    case Share::none:
      EXPECT_EQ(count, 0) << what;
      break;
    case Share::some:
      EXPECT_GT(count, 0) << what;
      break;
    case Share::most:
      EXPECT_GT(count, inputs / 2) << what;
      break;
    case Share::all:
      EXPECT_EQ(count, inputs) << what;
      break;
    case Share::any:
      break;
  }
}

struct InputSet {
  const char* name;
  std::vector<Complex> (*inputs)();
  bool check_midpoints;
  Share tested;            // by the fast path's choice
  Share window_fell_back;  // to ExactNumber from both windows
  Share narrow_fell_back;  // to ExactNumber from the narrow window alone
};

// Far from midpoints the windows decide every part without ExactNumber,
// the narrow one too where the terms are alike in size. Next to midpoints
// (each construction moving one part by far less than its last bit) the
// fast path must leave to the test what its bound cannot decide, and agree
// with it on everything else; the midpoints on both sides of each part say
// that the fast path's candidate and side were right.
const InputSet input_sets[] = {
    {"all magnitudes", [] { return all_magnitudes_and_signs(60000); }, false, Share::none,
     Share::none, Share::any},
    {"decimals of all magnitudes", [] { return random_magnitudes(20000); }, false, Share::none,
     Share::none, Share::any},
    {"table-like", [] { return table_like(30000); }, false, Share::none, Share::none, Share::none},
    // Roots within 2^-91 to 2^-107 of a midpoint, A zero for a third of
    // them: both parts are tested, and the narrow window decides them.
    {"next to midpoints", [] { return next_to_midpoints(12000); }, true, Share::all, Share::none,
     Share::none},
    // The larger part within about 2^-160 of a midpoint: too close for the
    // narrow window, not for the wide one.
    {"tiny loss tunes the larger part", [] { return root_inputs::tiny_loss_tunes_larger(4000); },
     true, Share::all, Share::none, Share::most},
    {"tiny real part tunes either part", [] { return root_inputs::tiny_real_tunes_either(4000); },
     true, Share::most, Share::none, Share::some},
    {"two-adic midpoints", [] { return root_inputs::two_adic_midpoints(4000); }, true, Share::most,
     Share::none, Share::any},
    // The smaller part just below a subnormal midpoint m with A m^2 =
    // (B/2)^2 exactly: D is m^4 alone, far below the last bit of either
    // window, which leave the part to ExactNumber.
    {"loss tunes a subnormal smaller part",
     [] { return root_inputs::loss_tunes_subnormal_smaller(4000); }, true, Share::all, Share::all,
     Share::all},
    // A m^2 or (B/2)^2 far enough below m^4 to lie partly below the wide
    // window's last bit, or just within it: floored, they leave D clear of
    // the band.
    {"across the windows' edges", [] { return root_inputs::across_window_edges(8000); }, true,
     Share::most, Share::none, Share::any},
    // Parts near 2^510 from eps next to the largest double, and near 2^-511
    // beside subnormal parts.
    {"ends of the range", [] { return root_inputs::extreme_midpoints(4000); }, true, Share::most,
     Share::none, Share::any},
    // Both parts below the normal range are scaled up by 4^64 and the root
    // back by 2^64, for the fast path and the test alike.
    {"subnormal pairs", [] { return root_inputs::subnormal_pairs(3000); }, true, Share::any,
     Share::none, Share::any},
};

TEST(RootPaths, EveryPathAgreesWithExactNumberOnEverySet) {
  for (const InputSet& set : input_sets) {
    SCOPED_TRACE(set.name);
    const PathCounts counts = expect_paths_agree(set.inputs(), set.check_midpoints);
    expect_share(counts.tested, counts.inputs, set.tested, "tested");
    expect_share(counts.window_fell_back, counts.inputs, set.window_fell_back,
                 "fell back from both windows");
    expect_share(counts.narrow_fell_back, counts.inputs, set.narrow_fell_back,
                 "fell back from the narrow window");
  }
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
// agrees with ExactNumber and with the midpoints themselves, decides some
// parts by its bound and leaves others to the test.
TEST(RootPaths, EitherSideOfEachChangeOfMethodAgreesWithTheMidpoints) {
  const PathCounts counts = expect_paths_agree(root_inputs::across_path_changes(6000), true);
  EXPECT_GT(counts.tested, counts.inputs / 10);
  EXPECT_LT(counts.tested, counts.inputs * 9 / 10);
}

// Where eps' is negligible beside eps'' both parts are one rounding of
// sqrt(eps''/2); a root next to a midpoint is still tested, both parts at
// the same midpoint.
TEST(RootPaths, NegligibleRealPartKeepsBothPartsAlike) {
  // 2 (1 + 2^-52) has its root 2^-107 below the midpoint 1 + 2^-53.
  const RootResult near = refractive_index_by({0x1p-600, 2 + 0x1p-51}, RootPath::fast_where_proven);
  EXPECT_EQ(near.parts_tested, 2);
  EXPECT_TRUE(same_bits(near.root.real(), 1.0) && same_bits(near.root.imag(), 1.0));
  // 8i: both parts 2, the real part 2 + 2^-600 (above) and the loss part below it.
  const RootResult exact = refractive_index_by({0x1p-598, -8}, RootPath::fast_where_proven);
  EXPECT_EQ(exact.parts_tested, 0);
  EXPECT_TRUE(same_bits(exact.root.real(), 2.0) && same_bits(exact.root.imag(), -2.0));
}

// The narrow window's band at its ends, where the floors of m^4, A m^2 and
// (B/2)^2 in units of 2^-121 (2 bits above m^4's lowest, 2^-123, for m in
// [1, 2)) sum to the first values outside it, so that the window decides the
// part without ExactNumber. The larger part's sum at m = 1 + 2^-53, with
// B = 2 + 2^-51 and A near 2^-105, is 3 or -2, outside its band [-1, 2]:
// D = m^4 - A m^2 - (B/2)^2 is 2.2 or -2.2 units. The smaller part's at
// m = M 2^-53 for M = 0x2b449c63673f4b, whose square is 7 below a multiple
// of 2^54, with B = 2d for the double d = m^2 + 7 2^-106 and A near 2^-102,
// is 2 or -3, outside its band [-2, 1]: D = m^4 + A m^2 - (B/2)^2 is 2.9 or
// -2.1 units. Each root is sqrt(eps) rounded part by part, worked out in 400
// bits: the part tested lies about 2^-122 from m, the other far enough from
// its midpoint for the window.
struct WindowEdge {
  Complex eps;
  Complex root;
};

const WindowEdge narrow_window_edges[] = {
    {{0x1.fffb99999999ap-106, 0x1.0000000000001p+1}, {1.0, 1.0}},
    {{0x1.0002333333333p-105, 0x1.0000000000001p+1}, {0x1.0000000000001p+0, 1.0}},
    {{0x1.c0006584ab114p-103, 0x1.d407bb3641da5p+1}, {0x1.5a24e31b39fa6p+0, 0x1.5a24e31b39fa5p+0}},
    {{0x1.bfffb67c9e9b4p-103, 0x1.d407bb3641da5p+1}, {0x1.5a24e31b39fa6p+0, 0x1.5a24e31b39fa6p+0}},
};

TEST(RootPaths, TheNarrowWindowDecidesJustOutsideItsBand) {
  for (const WindowEdge& edge : narrow_window_edges) {
    const RootResult narrow = refractive_index_by(edge.eps, RootPath::narrow_window);
    EXPECT_TRUE(same_bits(narrow.root.real(), edge.root.real()) &&
                same_bits(narrow.root.imag(), edge.root.imag()))
        << std::hexfloat << edge.eps << ": " << testing::PrintToString(narrow);
    EXPECT_EQ(narrow.parts_tested, 2) << std::hexfloat << edge.eps;
    EXPECT_EQ(narrow.parts_by_exact_number, 0) << std::hexfloat << edge.eps;
  }
}

TEST(RootPaths, TheTestDecidesEveryPartWhenAsked) {
  const RootResult by_exact_number = refractive_index_by({3, 4}, RootPath::exact_only);
  EXPECT_EQ(by_exact_number.parts_tested, 2);
  EXPECT_EQ(by_exact_number.parts_by_exact_number, 2);
  const RootResult windowed = refractive_index_by({3, 4}, RootPath::every_part_tested);
  EXPECT_EQ(windowed.parts_tested, 2);
  EXPECT_EQ(windowed.parts_by_exact_number, 0);
  EXPECT_EQ(refractive_index_by({3, 4}, RootPath::fast_where_proven).parts_tested, 0);
  // Each part is tested on its own flag: here only the subnormal smaller
  // part lies too near a midpoint for the bound.
  EXPECT_EQ(refractive_index_by({1, 0x1p-1074}, RootPath::fast_where_proven).parts_tested, 1);
  // On the real axis the IEEE square root is the nearest double already.
  EXPECT_EQ(refractive_index_by({2, 0}, RootPath::exact_only).parts_tested, 0);
}

}  // namespace
}  // namespace permittivity::detail
