// The principal root n' + i n'' of eps' + i eps'', each part the double
// nearest to its exact value, the same on every platform.
//
// With A = |eps'| and B = |eps''| the larger part of the root is
// L = sqrt((A + |eps|) / 2) and the smaller one S = B / (2 L), so that
// L^2 - S^2 = A and 2 L S = B; n' is L when eps' >= 0, S otherwise. Plain
// formulas, or the C libraries' csqrt, round several times and differ from
// library to library in the last bit. Here each part is first evaluated in
// double-double arithmetic; where that value is too close to a midpoint
// between doubles for its error bound to tell the side, one exact test of
// the root against that midpoint decides, in integers of a few limbs (or,
// where they cannot tell, with ExactNumber).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "physics/double_double.hpp"
#include "physics/double_pair.hpp"
#include "physics/exact_number.hpp"
#include "physics/humidity_model.hpp"
#include "physics/root_paths.hpp"
#include "physics/rounded_once.hpp"
#include "physics/wide_integer.hpp"

namespace permittivity {
namespace {

// 2^exponent, for exponents of normal doubles; built from its bits, as
// ldexp may set errno and a pure function must not.
double power_of_two(int exponent) {
  const auto bits = static_cast<std::uint64_t>(exponent + 1023) << 52U;
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// value * 2^exponent, in two exact steps when 2^exponent is not a double;
// exact whenever the result is a normal double.
double scaled(double value, int exponent) {
  const int first = exponent / 2;
  return (value * power_of_two(first)) * power_of_two(exponent - first);
}

// floor(log2(value)) of a positive finite double, subnormals included.
int binary_exponent(double value) {
  int offset = 0;
  if (value < 0x1p-1022) {  // subnormal: made normal by an exact product first
    value *= 0x1p64;
    offset = 64;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int>(bits >> 52U) - 1023 - offset;
}

// Both parts are computed within 2^-97 of their value (proved, see
// corrected_parts); the tests leave a margin of 2^-90, 128 times that: a
// value that clears the nearest midpoint by that much rounds to a known
// double, whatever the rounding of the test's own sums.
constexpr double proven_margin = 0x1p-90;

struct Rounded {
  double nearest;  // the double nearest to the value, where proven; else one next to it
  bool proven;
  // Whether the fast path's value lies at or above `nearest`: its remainder
  // beyond it (the low part, or `off` below the normal range) is not
  // negative. See decide_unproven for why this names the one midpoint that
  // the exact value can be near.
  bool value_above;
};

// Whether value.hi, a normal double, is the double nearest to every number
// within proven_margin * value.hi of value.hi + value.lo (Ziv's rounding
// test): the sum moved further from value.hi, on the side of value.lo, by
// the margin still rounds to value.hi. Then the exact value, closer to
// value.hi on that side, lies within the same rounding interval (and inside
// it, as it is never a midpoint), and on the other side it lies within the
// margin, far nearer than the closest midpoint, a quarter unit away. The
// sum of value.lo and the margin has one sign and loses at most a unit in
// its last place, far less than the margin's slack. Scaled by a power of
// two, as long as the result is normal, the answer is the same.
inline bool rounds_to_hi(DoubleDouble value) {
  const double beyond = value.lo + std::copysign(proven_margin * value.hi, value.lo);
  return value.hi + beyond == value.hi;
}

// value.hi times a power of two, rounded as above.
inline Rounded rounded_part(DoubleDouble value, double scale) {
  return {value.hi * scale, rounds_to_hi(value), !std::signbit(value.lo)};
}

// Rounds value * 2^exponent, for a value near 1, to the nearest double,
// subnormals included.
inline Rounded round_scaled(DoubleDouble value, int exponent) {
  if (binary_exponent(value.hi) + exponent >= -1022) {
    return {scaled(value.hi, exponent), rounds_to_hi(value), !std::signbit(value.lo)};
  }
  // Below the normal range doubles are the multiples of 2^-1074: count in
  // those units, where the result is below 2^52.
  const double unit = power_of_two(exponent + 1074);
  const double units = value.hi * unit;
  // Rounded to an integer by the addition, then moved by one where the low
  // part carries the value past the next half.
  double nearest_units = (units + 0x1p52) - 0x1p52;
  double off = (units - nearest_units) + (value.lo * unit);
  if (std::fabs(off) > 0.5) {
    const double towards = std::copysign(1.0, off);
    nearest_units += towards;
    off -= towards;
  }
  const bool proven = std::fabs(off) + (proven_margin * units) < 0.5;
  return {nearest_units * 0x1p-1074, proven, !std::signbit(off)};
}

struct RootParts {
  Rounded larger;
  Rounded smaller;
};

// The larger and the smaller part of the root, unrounded: L = e + c_L and
// S = q + c_S, each a DoubleDouble (or a pair of them, lane by lane).
template <typename Real>
struct CorrectedParts {
  DoubleDoubleOf<Real> larger;
  DoubleDoubleOf<Real> smaller;
};

// L = e + c_L and S = q + c_S for L^2 = half_sum + m_correction / 2 (the
// correction of |eps| halved) and S = n / L: e = sqrt(half_sum.hi) and
// q = n / e, each corrected by its residual, L^2 - e^2 over 2e and n - q L =
// n - q e - q c_L over L.
template <typename Real>
inline CorrectedParts<Real> parts_from_half_sum(DoubleDoubleOf<Real> half_sum, Real m_correction,
                                                Real n) {
  const Real e = square_root(half_sum.hi);
  const Real reciprocal = 1.0 / e;
  const Real q = rounded(n * reciprocal);
  const DoubleDoubleOf<Real> e_squared = two_square(e);
  const Real e_correction = rounded(
      (((half_sum.hi - e_squared.hi) - e_squared.lo) + (half_sum.lo + (0.5 * m_correction))) *
      (0.5 * reciprocal));
  const DoubleDoubleOf<Real> q_e = two_product(q, e);
  const Real q_correction =
      rounded((((n - q_e.hi) - q_e.lo) - rounded(q * e_correction)) * reciprocal);
  return {fast_two_sum(e, e_correction), fast_two_sum(q, q_correction)};
}

// The parts for alpha, beta >= 0 and n = beta / 2, each possibly times a
// power of two of its own (see estimated_parts): alpha and beta at most 4,
// alpha^2 + beta^2 at least 1, n in [0.5, 1), or all of them times the same
// powers of two with every intermediate still a normal double or zero.
//
// The error, with u = 2^-53, step by step to first order. two_square and
// two_product are within 4u^2 of the exact product (see double_double.hpp),
// so alpha^2 + beta^2 is held within 8u^2 of its value. Of the plain
// estimates, m is within 2u of |eps| (the rounded sum of the squares within
// 2u, halved by the root, and the root's own rounding), e within 2.5u of L
// (the sum with m within 3u, halved, and the root's rounding), 1 / e within
// 3.5u of 1 / L and q within 4.5u of S. Each correction is its residual over
// the derivative: the residual is formed exactly (the subtraction of the
// squares by Sterbenz's lemma, the rest by the error-free transformations)
// but for the roundings of terms of a few u of the value, which leave a few
// u^2; the Newton step leaves its quadratic term (x - m)^2 / (2m), 2u^2 for
// |eps| and 3.1u^2 for L; the error of |eps| carries into L halved, that of
// L into S whole. proofs/root_error_bound.g proves the whole chain with Gappa
// for the ranges above: |eps| within 2^-99 of its value, L within 2^-99 and
// S within 2^-97, relative (interval bounds, wider than the first-order
// sums). The final Fast2Sum of each part is exact. Every step is the same
// for the ranges times powers of two, rounding included, as long as no
// intermediate leaves the normal range: S is linear in n, and the rest
// scales with alpha and beta. On a pair of permittivities (refractive_indices)
// each lane takes these operations on its own doubles, rounded as they are
// here, so that the proof holds for each lane.
template <typename Real>
inline CorrectedParts<Real> corrected_parts(Real alpha, Real beta, Real n) {
  // Plain estimates first: the modulus m of alpha + i beta, then e of L and
  // q of S. Each is then corrected once by its residual, formed from exact
  // products and sums; the corrections start as soon as the estimates are
  // known, none waits for the one before it to be added.
  const DoubleDoubleOf<Real> a_squared = two_square(alpha);
  const DoubleDoubleOf<Real> b_squared = two_square(beta);
  const DoubleDoubleOf<Real> squares = two_sum(a_squared.hi, b_squared.hi);
  const Real m = square_root(squares.hi);
  const DoubleDoubleOf<Real> half_sum = two_sum(0.5 * alpha, 0.5 * m);  // (alpha + m) / 2, exactly
  // |eps| = m + c_m, from the residual alpha^2 + beta^2 - m^2.
  const DoubleDoubleOf<Real> m_squared = two_square(m);
  const Real m_correction = (((squares.hi - m_squared.hi) - m_squared.lo) +
                             (squares.lo + (a_squared.lo + b_squared.lo))) *
                            (0.5 / m);
  return parts_from_half_sum(half_sum, m_correction, n);
}

// Whether corrected_parts takes A and B as they are: most permittivities. No
// intermediate then overflows or leaves the normal range: the squares stay
// below 2^450, the partial products of the splits are multiples of 2^-554 (a
// part's lowest bit squared), and what the roundings leave is far above
// 2^-1022. Nor does any for the same parts scaled as in estimated_parts (the
// smaller then at least 2^-448), so that each step rounds as its scaled
// counterpart does: the result is theirs, scaled back. A zero, an infinite
// or a NaN part is never taken so.
inline bool taken_as_they_are(double a, double b) {
  const double top = a > b ? a : b;
  const double bottom = a > b ? b : a;
  return bottom >= 0x1p-224 && top <= 0x1p224;
}

inline RootParts rounded_parts(const CorrectedParts<double>& parts) {
  return {rounded_part(parts.larger, 1.0), rounded_part(parts.smaller, 1.0)};
}

// The larger and the smaller part of the root for A, B > 0, not both below
// the normal range (see refractive_index_by).
[[gnu::always_inline]] inline RootParts estimated_parts(double a, double b) {
  if (taken_as_they_are(a, b)) {
    return rounded_parts(corrected_parts(a, b, 0.5 * b));
  }
  const double top = a > b ? a : b;
  // Otherwise both parts are scaled by 4^k, exactly, so that the larger lies
  // in [1, 4) and the root by 2^k. With E the biased exponent of a double
  // (0 below the normal range), the larger's is that of a normal double, and
  // 4^k = 2^(1024 - E - (E & 1) - 1023).
  const auto biased_exponent = [](double part) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &part, sizeof bits);
    return static_cast<int>(bits >> 52U);
  };
  const int top_exponent = biased_exponent(top);
  const int k = (1024 - top_exponent - (top_exponent & 1)) / 2;
  const double to_scale = power_of_two(2 * k);
  const double from_scale = power_of_two(-k);
  // A part with E + 2k below 573 lies below 2^-450 after scaling (as does
  // one below the normal range then): it changes |eps| and A + |eps| by less
  // than 2^-448 of their value, and is left out. It is told from the
  // exponents, so that no product underflows, which costs some processors a
  // hundred cycles. A part kept is at least 2^-501 after scaling (2^-450 but
  // for one below the normal range), so that its square cannot underflow.
  // Where one part is left out, L is held from (alpha + |eps|) / 2 alone, in
  // fewer steps, which proofs/negligible_part_error_bound.g proves apart: L
  // within 2^-99 of the root of that and S within 2^-97 of n over it.
  const auto negligible = [&](double part) { return biased_exponent(part) + (2 * k) < 573; };
  if (negligible(a)) {
    // A far below B: L and S are sqrt(B / 2) times 1 + A / (2B) and
    // 1 - A / (2B), within 2^-450 of it, so that one value held for both is
    // within the bound for each. It is held as L is for alpha = 0, where m is
    // beta and c_m zero: (alpha + |eps|) / 2 is 0.5 beta, exactly.
    const DoubleDouble root =
        parts_from_half_sum<double>({0.5 * (b * to_scale), 0.0}, 0.0, 0.0).larger;
    const Rounded both = rounded_part(root, from_scale);
    return {both, both};
  }
  const double alpha = a * to_scale;
  if (negligible(b)) {
    // B far below A: L is sqrt(A) times 1 + B^2 / (8 A^2), within 2^-900 of
    // it, held as L is for beta = 0, where m is alpha and c_m zero, and S
    // within as much of n over it; B is scaled on its own for the quotient,
    // so that it keeps all its bits.
    const int j = -binary_exponent(b);
    const CorrectedParts<double> parts =
        parts_from_half_sum<double>({alpha, 0.0}, 0.0, 0.5 * scaled(b, j));
    return {rounded_part(parts.larger, from_scale), round_scaled(parts.smaller, k - j)};
  }
  // Here L lies in [0.7, 2) and S = n / L at or above 2^-503 before scaling
  // back, by 2^-k with k at most 511: both normal.
  const double beta = b * to_scale;
  const CorrectedParts<double> parts = corrected_parts(alpha, beta, 0.5 * beta);
  return {rounded_part(parts.larger, from_scale), rounded_part(parts.smaller, from_scale)};
}

// The double `steps` places up from a non-negative finite one (down for
// negative steps, not below 0): non-negative doubles are ordered as their
// encodings are as integers. Without branches, as the exact test's steps are
// either way as likely. (std::nextafter may set errno where the result is
// subnormal.)
double doubles_up(double value, int steps) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits += static_cast<std::uint64_t>(static_cast<std::int64_t>(steps));
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// An integer significand and its power of two.
struct Binary {
  std::uint64_t significand;
  int exponent;
};

// A non-negative finite double as s 2^e: below the normal range e is -1074
// and s the fraction alone.
Binary binary_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52U) - 1;
  const auto biased_exponent = static_cast<int>(bits >> 52U);
  if (biased_exponent == 0) {
    return {bits & fraction_mask, -1074};
  }
  return {(bits & fraction_mask) | (fraction_mask + 1), biased_exponent - 1075};
}

// The same number with a significand of exactly `bits` bits (where it has
// no more); zero stays zero, whatever its exponent then says. A significand
// of that length already, as every normal double's is, is taken as it is
// without counting its bits.
Binary normalized(Binary number, int bits) {
  if ((number.significand >> static_cast<unsigned>(bits - 1)) == 1) {
    return number;
  }
  const int shift = bits - bit_length(number.significand);
  return {number.significand << static_cast<unsigned>(shift), number.exponent - shift};
}

// For a midpoint m, squaring the parts without any cancellation gives
//   L > m  <=>  m^4 - A m^2 < (B/2)^2,
//   S > m  <=>  m^4 + A m^2 < (B/2)^2,
// as L^2 and S^2 are the positive roots of u^2 - A u = (B/2)^2 and
// u^2 + A u = (B/2)^2, whose left-hand sides grow with u beyond the root.
// Neither root can equal a midpoint m: for m = M 2^e with M odd and above
// 2^53 (a midpoint between normal doubles), m^4 -+ A m^2 is
// M^2 2^(2e) (M^2 2^(2e) -+ A), whose odd factor M^2 > 2^106 is more than
// the odd part of (B/2)^2 can hold; a midpoint below the normal range is an
// odd multiple of 2^-1075, which makes it an odd multiple of 2^-4300 (A is a
// multiple of 2^-1074), while (B/2)^2 is a multiple of 2^-2150. So the
// sign of D = m^4 -+ A m^2 - (B/2)^2 is never 0 and tells the side: the
// root lies above m exactly when D < 0.
//
// ExactTests decides it with ExactNumber, of any size; sides_at below
// decides it in a window of a few limbs and leaves to ExactTests what the
// window cannot tell.
struct ExactTests {
  ExactNumber a;
  ExactNumber quarter_b_squared;

  ExactTests(double a_value, double b_value) : a(ExactNumber::of(a_value)) {
    const ExactNumber half_b = ExactNumber::of(b_value).scaled(-1);
    quarter_b_squared = half_b * half_b;
  }
  [[nodiscard]] bool root_is_above(const ExactNumber& m, bool smaller) const {
    const ExactNumber m_squared = m * m;
    if (smaller) {
      return m_squared * (m_squared + a) < quarter_b_squared;
    }
    return m_squared < a || m_squared * (m_squared - a) < quarter_b_squared;
  }
};

// The terms of D as integers times powers of two, for the windowed test:
// A = a_significand 2^a_exponent and (B/2)^2 = quarter_b_squared
// 2^quarter_b_squared_exponent, formed once for both parts.
struct TestedPermittivity {
  Binary a;
  Unsigned128 quarter_b_squared;  // below 2^106
  int quarter_b_squared_exponent;
};

// Inline, so that the terms reach the narrow window in registers.
inline TestedPermittivity tested_permittivity(double a, double b) {
  const Binary half_b = normalized(binary_of(b), 53);  // B/2 is this times 2^-1
  // A zero A, far below every term, changes neither the window nor the sum;
  // the shifts of the terms into a window still stay below 2^15 in size.
  constexpr int below_every_term = -10000;
  const Binary normalized_a = normalized(binary_of(a), 53);
  return {{normalized_a.significand, a == 0.0 ? below_every_term : normalized_a.exponent},
          wide_product<Unsigned128>(half_b.significand, half_b.significand),
          (2 * half_b.exponent) - 2};
}

// The root's side of a midpoint, as far as a window of limbs can tell.
// Numbered as side_of_sum and narrow_window_sides make them of a sum: 1 where D
// is negative and the root lies above m, or 2 within the band.
enum class Side { below = 0, above = 1, too_close = 2 };

// The sides of the larger and the smaller part at one midpoint m, from the
// sign of D = m^4 -+ A m^2 - (B/2)^2 (see ExactTests). Each term is floored
// to a multiple of 2^lowest, where a window of `width` limbs holds every
// term below 2^(64 width - 3): m^4 (up to 216 bits), A m^2 (161) and
// (B/2)^2 (106) are held exactly when they reach no lower than 2^lowest.
// Each floored term is less than one unit of the window above its floor, so
// that D / 2^lowest lies above I, the sum of the floors, less the number of
// floored terms subtracted, and below I plus the number of floored terms
// added: where I clears that band its sign is D's, without any error
// analysis; within it ExactTests decides. I, and I moved by the counts of at
// most 3, lie within 2^(64 width - 2) + 3 of 0, whatever m is, so that they
// are their sums modulo 2^(64 width) read as signed numbers.
struct MidpointSides {
  Side larger;
  Side smaller;
};

template <std::size_t width>
[[nodiscard]] inline Side side_of_sum(const Limbs<width>& sum_of_floors, int floored_added,
                                      int floored_subtracted) {
  const auto negative = [](const Limbs<width>& value) { return (value[width - 1] >> 63U) != 0; };
  const auto small = [](int count) { return Limbs<width>{static_cast<std::uint64_t>(count)}; };
  // D < 0 where I + added < 0; D > 0 where I - subtracted > 0, that is
  // I - subtracted - 1 >= 0. Told without branches, as above and below are
  // equally likely.
  const bool above = negative(sum(sum_of_floors, small(floored_added)));
  const bool below = !negative(difference(sum_of_floors, small(floored_subtracted + 1)));
  return static_cast<Side>((above ? 1 : 0) + (above || below ? 0 : 2));
}

// m, A and B/2 come with significands of 54, 53 and 53 bits (but a zero A):
// the terms' significands then lie below 2^216, 2^161 and 2^106, which
// places the window without counting their bits, at most 3 bits lower.
template <std::size_t width>
[[nodiscard]] MidpointSides sides_at(const TestedPermittivity& eps, Binary m) {
  const Limbs<2> m_squared = full_product(m.significand, m.significand);
  const int fourth_exponent = 4 * m.exponent;
  const int cross_exponent = eps.a.exponent + (2 * m.exponent);
  const int top = std::max(std::max(fourth_exponent + 216, cross_exponent + 161),
                           eps.quarter_b_squared_exponent + 106);
  const int lowest = top - ((64 * static_cast<int>(width)) - 3);
  const Limbs<width> fourth =
      shifted<width>(product(m_squared, m_squared), fourth_exponent - lowest);
  const Limbs<width> cross =
      shifted<width>(product(Limbs<1>{eps.a.significand}, m_squared), cross_exponent - lowest);
  const Limbs<width> constant =
      shifted<width>(limbs_of(eps.quarter_b_squared), eps.quarter_b_squared_exponent - lowest);
  // A term that lies whole in the window is not floored (and a zero A m^2
  // never is): counting the others alone narrows the band.
  const int fourth_floored = fourth_exponent < lowest ? 1 : 0;
  const int cross_floored = (eps.a.significand != 0 ? 1 : 0) & (cross_exponent < lowest ? 1 : 0);
  const int constant_floored = eps.quarter_b_squared_exponent < lowest ? 1 : 0;
  const Limbs<width> fourth_less_constant = difference(fourth, constant);
  return {side_of_sum(difference(fourth_less_constant, cross), fourth_floored,
                      constant_floored + cross_floored),
          side_of_sum(sum(fourth_less_constant, cross), fourth_floored + cross_floored,
                      constant_floored)};
}

// The same test in the narrow window, 128 bits, in fewer steps than
// sides_at would take. Each term's significand is first taken whole to 127
// bits of its own, exactly where it has more: m's 54-bit significand M
// squared is P = h 2^64 + l below 2^108 (h below 2^44), and M^4 = P^2 =
// h^2 2^128 + 2 h l 2^64 + l^2, below 2^216, is floored to a multiple of
// 2^89, through floor(floor(x / 2^64) / 2^25) = floor(x / 2^89); a P =
// a h 2^64 + a l, below 2^161, to a multiple of 2^34; (B/2)^2's significand,
// below 2^106, is moved up by 21 bits. Each is then below 2^127, with its
// lowest bit at 2^unit, and the window's lowest bit lies 2 bits above the
// highest unit: each term moved down to it, by at least 2 bits, lies below
// 2^125 and is its floor there (a floor of a floor, as above); one moved by
// 127 bits or more is 0, as a shift by 127 alone gives. So the bounds of
// sides_at hold, with every term counted as floored (which widens the band
// by the terms held exactly, 2 units at most).
[[gnu::always_inline]] [[nodiscard]] inline MidpointSides narrow_window_sides(
    const TestedPermittivity& eps, Binary m) {
  const Limbs<2> m_squared = limbs_of(wide_product<Unsigned128>(m.significand, m.significand));
  const std::uint64_t high = m_squared[1];
  const std::uint64_t low = m_squared[0];
  // floor(P^2 / 2^64) less h^2 2^64, below 2^110.
  const Unsigned128 middle =
      (wide_product<Unsigned128>(high, low) << 1U) + (wide_product<Unsigned128>(low, low) >> 64U);
  const Unsigned128 fourth = (wide_product<Unsigned128>(high, high) << 39U) + (middle >> 25U);
  const Unsigned128 cross = (wide_product<Unsigned128>(eps.a.significand, high) << 30U) +
                            (wide_product<Unsigned128>(eps.a.significand, low) >> 34U);
  const Unsigned128 constant = eps.quarter_b_squared << 21U;
  const int fourth_unit = (4 * m.exponent) + 89;
  const int cross_unit = eps.a.exponent + (2 * m.exponent) + 34;
  const int constant_unit = eps.quarter_b_squared_exponent - 21;
  const int lowest = std::max(std::max(fourth_unit, cross_unit), constant_unit) + 2;
  const auto floored = [lowest](Unsigned128 term, int unit) {
    return term >> std::min(static_cast<unsigned>(lowest - unit), 127U);
  };
  const Unsigned128 fourth_less_constant =
      floored(fourth, fourth_unit) - floored(constant, constant_unit);
  const Unsigned128 floored_cross = floored(cross, cross_unit);
  // The band of side_of_sum, I + added >= 0 and I - subtracted - 1 < 0,
  // is where I + added, read unsigned, lies below added + subtracted + 1;
  // outside it I has D's sign.
  const auto side = [](Unsigned128 sum_of_floors, unsigned added, unsigned subtracted) {
    const bool within_band =
        sum_of_floors + Unsigned128{added} < Unsigned128{added + subtracted + 1};
    const std::uint64_t sign = limbs_of(sum_of_floors)[1] >> 63U;
    return static_cast<Side>(within_band ? 2U : sign);
  };
  return {side(fourth_less_constant - floored_cross, 1, 2),
          side(fourth_less_constant + floored_cross, 2, 1)};
}

// The windows of the test: 128 bits first, which decide every part whose
// root lies further than about 2^-123 of the largest term from m (|D| is
// about the relative distance of the root from m times m^4), all the parts
// the fast path leaves but the rarest; then 256 bits, which hold m^4 whole,
// so that only a term far below the largest is floored, and whose band is
// about 2^-250 of the largest term: it is reached by none of the tests'
// constructed near-midpoint roots but those whose D is a term far below the
// window alone. ExactTests decides what is left.
constexpr std::size_t wide_window_limbs = 4;

struct Decided {
  int tested = 0;           // parts decided at a midpoint
  int by_exact_number = 0;  // of those, the parts that ExactTests decided
};

// The side of the midpoint above `below` by ExactNumber, where the window
// cannot tell (or where the tests ask for it): out of line, as its numbers
// are large to make.
[[gnu::noinline]] Side exact_side(double a, double b, double below, bool smaller) {
  const ExactNumber midpoint =
      (ExactNumber::of(below) + ExactNumber::of(doubles_up(below, 1))).scaled(-1);
  return ExactTests(a, b).root_is_above(midpoint, smaller) ? Side::above : Side::below;
}

// How the parts are decided: the parts proven by the fast path too or not,
// and which of the narrow window, the wide one and ExactNumber tell.
struct Deciding {
  bool every_part;
  bool windows;  // else ExactNumber alone
  bool wide_window;
};

// The midpoint above a non-negative double, with a significand of 54 bits.
Binary midpoint_above(double below) {
  const Binary double_below = binary_of(below);
  return normalized({(2 * double_below.significand) + 1, double_below.exponent - 1}, 54);
}

struct SideBeyond {
  Side side;
  bool by_exact_number;
};

// A part's side of the midpoint above `below` where the narrow window cannot
// tell (or is not asked): the wide window's, else ExactNumber's. Out of
// line, as it is rare; what it returns stays in registers. It forms the
// permittivity's terms again, so that the caller's stay in registers too.
[[gnu::noinline]] SideBeyond side_beyond_narrow_window(double a, double b, double below,
                                                       bool smaller, Deciding how) {
  if (how.windows && how.wide_window) {
    const MidpointSides sides =
        sides_at<wide_window_limbs>(tested_permittivity(a, b), midpoint_above(below));
    const Side side = smaller ? sides.smaller : sides.larger;
    if (side != Side::too_close) {
      return {side, false};
    }
  }
  return {exact_side(a, b, below, smaller), true};
}

// Decides the parts the fast path could not prove, each by one test at one
// midpoint; the parts proven are tested too where the tests ask for it. Kept
// out of line, so that the fast path carries none of the tests' weight.
//
// One midpoint suffices: the fast path's value v = hi + lo (or units + off
// below the normal range) lies within 2^-97 of the part, relative (proved,
// see corrected_parts), and at most half a unit in the last place of its
// candidate `nearest` away from it, on the side that value_above says. The
// midpoint on that side is then at most half a unit from v, and the one on
// the other side at least a quarter of a unit (a quarter at a power of two),
// more than 2^-55 relative, so that the part lies strictly between that far
// midpoint and the midpoint beyond the near one: its nearest double is one of
// the two next to the near midpoint, and the side of that midpoint alone
// tells which. (A part is unproven only where v lies within the margin of
// 2^-90, 128 times the proven error, of the near midpoint; the reasoning
// holds for proven parts as well.) A candidate of 0, a smaller part below
// 2^-1075, has its value above it, as the part is positive.
[[gnu::always_inline]] inline Decided decide_unproven(RootParts& parts, double a, double b,
                                                      Deciding how) {
  const TestedPermittivity eps = tested_permittivity(a, b);
  const auto double_below_midpoint = [](const Rounded& part) {
    return doubles_up(part.nearest, part.value_above || part.nearest == 0.0 ? 0 : -1);
  };
  const bool larger_tested = how.every_part || !parts.larger.proven;
  const bool smaller_tested = how.every_part || !parts.smaller.proven;
  const double larger_below = double_below_midpoint(parts.larger);
  const double smaller_below = double_below_midpoint(parts.smaller);
  MidpointSides sides{Side::too_close, Side::too_close};
  if (how.windows) {
    if (larger_tested) {
      sides = narrow_window_sides(eps, midpoint_above(larger_below));
    }
    // Where both parts lie next to the same midpoint (L and S nearly equal,
    // A far below B) its terms serve both.
    if (smaller_tested && !(larger_tested && smaller_below == larger_below)) {
      sides.smaller = narrow_window_sides(eps, midpoint_above(smaller_below)).smaller;
    }
  }
  Decided decided;
  const auto decide = [&](Rounded& part, double below, Side side, bool smaller) {
    if (side == Side::too_close) {
      const SideBeyond beyond = side_beyond_narrow_window(a, b, below, smaller, how);
      side = beyond.side;
      decided.by_exact_number += beyond.by_exact_number ? 1 : 0;
    }
    part.nearest = doubles_up(below, side == Side::above ? 1 : 0);
    ++decided.tested;
  };
  if (larger_tested) {
    decide(parts.larger, larger_below, sides.larger, false);
  }
  if (smaller_tested) {
    decide(parts.smaller, smaller_below, sides.smaller, true);
  }
  return decided;
}

// The same out of line, once for the way refractive_index decides, with the
// choices of Deciding known, and once for any other way.
[[gnu::noinline]] Decided decide_unproven_as_refractive_index(RootParts& parts, double a,
                                                              double b) {
  return decide_unproven(parts, a, b, {false, true, true});
}

[[gnu::noinline]] Decided decide_unproven_as_asked(RootParts& parts, double a, double b,
                                                   Deciding how) {
  return decide_unproven(parts, a, b, how);
}

// The principal root of x + iy where a part is infinite or NaN, as C's
// csqrt gives it (C11 Annex G.6.4.2): an infinite imaginary part wins over
// everything, NaN and the other infinities follow the limits along each axis.
std::complex<double> root_of_non_finite(double x, double y) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(y)) {
    return {infinity, y};
  }
  if (std::isinf(x)) {
    if (x > 0.0) {
      return {x, std::isnan(y) ? y : std::copysign(0.0, y)};
    }
    return {std::isnan(y) ? nan : 0.0, std::copysign(infinity, y)};
  }
  return {nan, nan};
}

// The root of x + iy from its larger and its smaller part: n' is the larger
// where eps' >= 0, and n'' has the sign of eps''.
std::complex<double> root_from_parts(double x, double y, double larger, double smaller) {
  const bool real_is_larger = x >= 0.0;
  return {real_is_larger ? larger : smaller, std::copysign(real_is_larger ? smaller : larger, y)};
}

inline Decided decided_where_unproven(RootParts& parts, double a, double b) {
  if (parts.larger.proven && parts.smaller.proven) {
    return {};
  }
  return decide_unproven_as_refractive_index(parts, a, b);
}

}  // namespace

namespace detail {

// Both parts below the normal range: the root of 4^64 eps, whose parts are
// exact, is 2^64 times the root, and both parts of either root are normal
// (L at least sqrt(max(A, B) / 2), above 2^-538, and S = B / (2L), above
// 2^-565, as L is below 2^-510), so that 2^-64 times the nearest doubles of
// the one are the nearest doubles of the other. The scaled pair is normal, so
// the root recurs once at most.
// NOLINTNEXTLINE(misc-no-recursion)
[[gnu::noinline]] RootResult root_of_subnormal_pair(double x, double y, RootPath path) {
  const RootResult scaled_root = refractive_index_by({x * 0x1p128, y * 0x1p128}, path);
  return {{scaled_root.root.real() * 0x1p-64, scaled_root.root.imag() * 0x1p-64},
          scaled_root.parts_tested,
          scaled_root.parts_by_exact_number};
}

// The root by `path`, inlined into both callers below, so that
// refractive_index, which keeps neither the path nor the counts, is built
// with the path known: it then returns its root in registers, without the
// call into refractive_index_by and its result in memory.
// NOLINTNEXTLINE(misc-no-recursion): once at most, through root_of_subnormal_pair
[[gnu::always_inline]] inline RootResult root_by(std::complex<double> eps, RootPath path) {
  const double x = eps.real();
  const double y = eps.imag();
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return {root_of_non_finite(x, y), 0, 0};
  }
  const double a = std::fabs(x);
  const double b = std::fabs(y);
  double larger = 0.0;
  double smaller = 0.0;
  Decided decided;
  if (b == 0.0) {
    larger = std::sqrt(a);  // correctly rounded, as IEEE square roots are
  } else {
    if (a < 0x1p-1022 && b < 0x1p-1022) {
      return root_of_subnormal_pair(x, y, path);
    }
    RootParts parts = estimated_parts(a, b);
    decided = path == RootPath::fast_where_proven
                  ? decided_where_unproven(parts, a, b)
                  : decide_unproven_as_asked(
                        parts, a, b,
                        {true, path != RootPath::exact_only, path == RootPath::every_part_tested});
    larger = parts.larger.nearest;
    smaller = parts.smaller.nearest;
  }
  return {root_from_parts(x, y, larger, smaller), decided.tested, decided.by_exact_number};
}

// NOLINTNEXTLINE(misc-no-recursion): once at most, through root_of_subnormal_pair
RootResult refractive_index_by(std::complex<double> eps, RootPath path) {
  return root_by(eps, path);
}

}  // namespace detail

std::complex<double> refractive_index(std::complex<double> eps) {
  return detail::root_by(eps, detail::RootPath::fast_where_proven).root;
}

// Two permittivities at a time where corrected_parts takes both as they are,
// the fast path of each in one lane of DoublePairs: the same operations on
// each lane as on the doubles of the scalar path, and so the same bits and
// the same proven bounds. Each lane's parts are then rounded, and decided
// where unproven, as refractive_index does; any other pair goes to it.
void refractive_indices(const double* real, const double* imaginary, double* root_real,
                        double* root_imaginary, std::size_t count) {
  const auto store = [=](std::size_t i, std::complex<double> root) {
    root_real[i] = root.real();
    root_imaginary[i] = root.imag();
  };
  std::size_t i = 0;
  for (; i + 1 < count; i += 2) {
    const DoublePair x{real[i], real[i + 1]};
    const DoublePair y{imaginary[i], imaginary[i + 1]};
    const DoublePair a{std::fabs(x[0]), std::fabs(x[1])};
    const DoublePair b{std::fabs(y[0]), std::fabs(y[1])};
    if (!taken_as_they_are(a[0], b[0]) || !taken_as_they_are(a[1], b[1])) {
      store(i, refractive_index({x[0], y[0]}));
      store(i + 1, refractive_index({x[1], y[1]}));
      continue;
    }
    const CorrectedParts<DoublePair> pair = corrected_parts(a, b, 0.5 * b);
    for (int lane = 0; lane < 2; ++lane) {
      RootParts parts = rounded_parts({{pair.larger.hi[lane], pair.larger.lo[lane]},
                                       {pair.smaller.hi[lane], pair.smaller.lo[lane]}});
      decided_where_unproven(parts, a[lane], b[lane]);
      store(i + static_cast<std::size_t>(lane),
            root_from_parts(x[lane], y[lane], parts.larger.nearest, parts.smaller.nearest));
    }
  }
  if (i < count) {
    store(i, refractive_index({real[i], imaginary[i]}));
  }
}

}  // namespace permittivity
