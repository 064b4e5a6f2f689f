// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, about 106 bits, from IEEE basic operations alone. The
// error-free transformations (TwoSum, Veltkamp's split, Dekker's product)
// are exact only with every operation rounded once to double: no fused
// multiply-add (-ffp-contract=off) and, on 32-bit x86, SSE2 rather than the
// x87's 80-bit registers.
#pragma once

#include <cmath>

namespace permittivity {

struct DoubleDouble {
  double hi;
  double lo;  // at most half a unit in the last place of hi
};

// u = 2^-53 below: the unit roundoff of double.

// Knuth: hi + lo == a + b exactly.
[[nodiscard]] inline DoubleDouble two_sum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

// Dekker: the same for |a| >= |b|, in fewer operations.
[[nodiscard]] inline DoubleDouble fast_two_sum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// Veltkamp: a == hi + lo with at most 26 significant bits in each, so that
// products of the halves are exact. Needs |a| < 2^995.
[[nodiscard]] inline DoubleDouble split(double a) {
  constexpr double splitter = 0x1p27 + 1.0;
  const double scaled = splitter * a;
  const double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// Dekker: hi + lo == a * b exactly, when the exponents of a and b add up to
// at least -970, so that no partial product underflows.
[[nodiscard]] inline DoubleDouble two_product(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double error = (((x.hi * y.hi) - product) + (x.hi * y.lo) + (x.lo * y.hi)) + (x.lo * y.lo);
  return {product, error};
}

// The sum of two non-negative values, within 3u^2 (1 + 5u) of it (Joldes,
// Muller and Popescu, "Tight and rigorous error bounds for basic building
// blocks of double-word arithmetic", 2017, accurate DWPlusDW).
[[nodiscard]] inline DoubleDouble operator+(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble high = two_sum(x.hi, y.hi);
  const DoubleDouble low = two_sum(x.lo, y.lo);
  const DoubleDouble first = fast_two_sum(high.hi, high.lo + low.hi);
  return fast_two_sum(first.hi, low.lo + first.lo);
}

// The square root of a positive value, within 6u^2 of it: s = sqrt(hi) is
// within u, the residual x - s^2 is formed with s^2 exact (Dekker) and
// hi - s^2 exact (Sterbenz), so one Newton step s + (x - s^2) / (2s) leaves
// its quadratic term, under u^2, and the roundings of the small correction.
[[nodiscard]] inline DoubleDouble square_root(DoubleDouble x) {
  const double root = std::sqrt(x.hi);
  const DoubleDouble square = two_product(root, root);
  const double residual = ((x.hi - square.hi) - square.lo) + x.lo;
  return fast_two_sum(root, residual / (2.0 * root));
}

// n / d for a positive double n, within 16u^2 of it: the quotient of the
// high parts, corrected once by the residual n - q d formed as above.
[[nodiscard]] inline DoubleDouble operator/(double n, DoubleDouble d) {
  const double quotient = n / d.hi;
  const DoubleDouble product = two_product(quotient, d.hi);
  const double residual = ((n - product.hi) - product.lo) - (quotient * d.lo);
  return fast_two_sum(quotient, residual / d.hi);
}

}  // namespace permittivity
