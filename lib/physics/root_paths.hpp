// The ways refractive_index decides the rounding of each part, open to the
// tests: the fast path in double-double arithmetic, where its error bound
// proves the nearest double, and an exact test at one midpoint between
// doubles for the rest, made in windows of a few integer limbs, or with
// ExactNumber where they cannot tell.
#pragma once

#include <complex>

namespace permittivity::detail {

enum class RootPath {
  fast_where_proven,  // what refractive_index does
  every_part_tested,  // every part decided by the exact test, in its windows
  narrow_window,      // the same in the narrow window alone, so that ExactNumber decides more
  exact_only,         // every part decided by ExactNumber alone
};

struct RootResult {
  std::complex<double> root;
  int parts_tested;           // how many parts (0, 1 or 2) an exact test decided
  int parts_by_exact_number;  // how many of those ExactNumber decided
};

[[nodiscard]] RootResult refractive_index_by(std::complex<double> eps, RootPath path);

}  // namespace permittivity::detail
