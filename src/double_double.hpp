// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, about 106 bits, from IEEE basic operations alone. The
// error-free transformations (TwoSum, Veltkamp's split, Dekker's product)
// are exact only with every operation rounded once to double: no fused
// multiply-add (-ffp-contract=off) and, on 32-bit x86, SSE2 rather than the
// x87's 80-bit registers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

// a == hi + lo, hi with 26 significant bits and lo with at most 27, by
// clearing the low 27 bits of the encoding: fewer dependent steps than
// Veltkamp's split, which the products below are made of.
[[nodiscard]] inline DoubleDouble split(double a) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  bits &= ~((std::uint64_t{1} << 27U) - 1);
  double hi = 0.0;
  std::memcpy(&hi, &bits, sizeof hi);
  return {hi, a - hi};
}

// Dekker: hi + lo == a * b within u^2 / 2 of it, for normal a and b whose
// exponents add up to at least -969, so that no partial product underflows:
// of the partial products only lo * lo, of up to 54 bits, is rounded, and it
// is below 2^-52 of the product.
[[nodiscard]] inline DoubleDouble two_product(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double error = (((x.hi * y.hi) - product) + (x.hi * y.lo) + (x.lo * y.hi)) + (x.lo * y.lo);
  return {product, error};
}

// The same for a * a, with one split.
[[nodiscard]] inline DoubleDouble two_square(double a) {
  const double square = a * a;
  const DoubleDouble x = split(a);
  const double error = (((x.hi * x.hi) - square) + (2.0 * (x.hi * x.lo))) + (x.lo * x.lo);
  return {square, error};
}

// The sum of two non-negative values, within 3u^2 of it: for operands of
// one sign the short form is as good as the accurate one (Joldes, Muller
// and Popescu, "Tight and rigorous error bounds for basic building blocks
// of double-word arithmetic", 2017, SloppyDWPlusDW).
[[nodiscard]] inline DoubleDouble operator+(DoubleDouble x, DoubleDouble y) {
  const DoubleDouble high = two_sum(x.hi, y.hi);
  return fast_two_sum(high.hi, high.lo + (x.lo + y.lo));
}

// The same with a double, within 2u^2 of it (DWPlusFP of the same paper).
[[nodiscard]] inline DoubleDouble operator+(DoubleDouble x, double y) {
  const DoubleDouble high = two_sum(x.hi, y);
  return fast_two_sum(high.hi, x.lo + high.lo);
}

// One Newton step to the square root of a positive x from an estimate s
// within 3u of it, given 1 / (2s) within 2u: s + (x - s^2) / (2s), with s^2
// formed as two_square and hi - s^2 exact (Sterbenz). Within 16u^2 of the
// root: the step leaves its quadratic term, 4.5u^2, the roundings of the
// residual, below 5u x, and of the correction, below 3u s.
[[nodiscard]] inline DoubleDouble refined_root(DoubleDouble x, double s, double half_reciprocal) {
  const DoubleDouble square = two_square(s);
  const double residual = ((x.hi - square.hi) - square.lo) + x.lo;
  return fast_two_sum(s, residual * half_reciprocal);
}

// One correction to n / d for positive n and d from q = n r, where r is
// within 4u of 1 / d: q + (n - q d) r, with q d.hi formed as two_product and
// n - q d.hi exact (Sterbenz). Within 40u^2 of the quotient, from the
// roundings of the residual, below 5u n, and of the correction, below
// 5u q, with the error of r.
[[nodiscard]] inline DoubleDouble refined_quotient(double n, DoubleDouble d, double r) {
  const double q = n * r;
  const DoubleDouble product = two_product(q, d.hi);
  const double residual = ((n - product.hi) - product.lo) - (q * d.lo);
  return fast_two_sum(q, residual * r);
}

}  // namespace permittivity
