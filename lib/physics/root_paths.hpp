// The two ways refractive_index decides the rounding of each part, open to
// the tests: the fast path in double-double arithmetic, where its error bound
// proves the nearest double, and the exact walk over midpoints for the rest.
#pragma once

#include <complex>

namespace permittivity::detail {

enum class RootPath {
  fast_where_proven,  // what refractive_index does
  exact_only,         // every part decided by the exact walk
};

struct RootResult {
  std::complex<double> root;
  int parts_walked;  // how many parts (0, 1 or 2) the exact walk decided
};

[[nodiscard]] RootResult refractive_index_by(std::complex<double> eps, RootPath path);

}  // namespace permittivity::detail
