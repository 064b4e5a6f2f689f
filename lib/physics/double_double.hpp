// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, about 106 bits, from IEEE basic operations alone. The
// error-free transformations (TwoSum, a split, Dekker's product) are exact
// only with every operation rounded once to double (see rounded_once.hpp):
// each rounded product that is also subtracted passes through rounded().
// Every function takes doubles or, lane by lane, DoublePairs.
#pragma once

#include <cstdint>

#include "physics/double_pair.hpp"

namespace permittivity {

// hi + lo, for a double or, lane by lane, a DoublePair.
template <typename Real>
struct DoubleDoubleOf {
  Real hi;
  Real lo;  // at most half a unit in the last place of hi
};

using DoubleDouble = DoubleDoubleOf<double>;

// Knuth: hi + lo == a + b exactly.
template <typename Real>
[[nodiscard]] inline DoubleDoubleOf<Real> two_sum(Real a, Real b) {
  const Real sum = a + b;
  const Real b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// Dekker: the same for |a| >= |b|, in fewer operations.
template <typename Real>
[[nodiscard]] inline DoubleDoubleOf<Real> fast_two_sum(Real a, Real b) {
  const Real sum = a + b;
  return {sum, b - (sum - a)};
}

// a == hi + lo, hi with 26 significant bits and lo with at most 27, by
// clearing the low 27 bits of the encoding: fewer dependent steps than
// Veltkamp's split, which the products below are made of.
template <typename Real>
[[nodiscard]] inline DoubleDoubleOf<Real> split(Real a) {
  const Real hi = with_bits_cleared(a, (std::uint64_t{1} << 27U) - 1);
  return {hi, a - hi};
}

// Dekker: hi + lo == a * b within 4u^2 of it (u = 2^-53), for normal a and b
// whose exponents add up to at least -918, so that no partial product
// underflows. The partial products x.hi * y.hi, x.hi * y.lo and x.lo * y.hi
// are exact, and so are the sums up to them (Dekker's lemma); only
// x.lo * y.lo, of up to 54 bits, is rounded, and the last sum. Each lo is
// below 2^-25 of its factor, as the split clears 27 bits: x.lo * y.lo is
// below 2^-50 of the product and its rounding below 2u^2; the last sum, of a
// value below u of the product, rounds within u^2 more.
template <typename Real>
[[nodiscard]] inline DoubleDoubleOf<Real> two_product(Real a, Real b) {
  const Real product = rounded(a * b);
  const DoubleDoubleOf<Real> x = split(a);
  const DoubleDoubleOf<Real> y = split(b);
  const Real error =
      (((x.hi * y.hi) - product) + (x.hi * y.lo) + (x.lo * y.hi)) + rounded(x.lo * y.lo);
  return {product, error};
}

// The same for a * a, with one split.
template <typename Real>
[[nodiscard]] inline DoubleDoubleOf<Real> two_square(Real a) {
  const Real square = rounded(a * a);
  const DoubleDoubleOf<Real> x = split(a);
  const Real error = (((x.hi * x.hi) - square) + (2.0 * (x.hi * x.lo))) + rounded(x.lo * x.lo);
  return {square, error};
}

}  // namespace permittivity
