// Every result of the humidity cubics and of the root's double-double
// arithmetic is the same bits on every platform only if each +, -, *, / and
// sqrt is rounded once to double, as IEEE 754 says: no wider registers (the
// x87's 80 bits), no product fused into a following addition (a contracted
// multiply-add skips the product's rounding), no sums or products regrouped,
// no division turned into a product by a reciprocal, zeros with their sign,
// infinities and NaN as they are. Every file that does floating-point
// arithmetic includes this header before its own code, so that it holds under any
// compiler flags rather than only under the build's own: the flags that
// break it stop the build here, where the compiler names them in a macro
// (GCC names each part of -ffast-math; clang 14 only -ffast-math and
// -ffinite-math-only), and at the check of the built core
// (lib/rounding_check.cpp) where it does not.
#pragma once

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "permittivity: doubles are evaluated in wider registers here (FLT_EVAL_METHOD is not 0), \
which breaks the correctly rounded root; on 32-bit x86 build with -msse2 -mfpmath=sse"
#elif defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error \
    "permittivity: -ffast-math (or MSVC's /fp:fast) reorders and fuses the arithmetic that \
the root's rounding rests on; build without it"
#elif defined(__ASSOCIATIVE_MATH__)
#error \
    "permittivity: -fassociative-math (a part of -funsafe-math-optimizations) regroups sums, \
which undoes the root's error-free sums and the cubics' order; build without it"
#elif defined(__RECIPROCAL_MATH__)
#error \
    "permittivity: -freciprocal-math (a part of -funsafe-math-optimizations) turns divisions \
into products by a rounded reciprocal; build without it"
#elif defined(__NO_SIGNED_ZEROS__)
#error \
    "permittivity: -fno-signed-zeros (a part of -funsafe-math-optimizations) drops the sign of \
zeros, which the root's imaginary part keeps; build without it"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error \
    "permittivity: -ffinite-math-only takes every value for finite, which breaks the roots of \
infinite and NaN parts and the text of NaN; build without it"
#endif

// Contraction off for the rest of the file, whatever -ffp-contract says.
// GCC honours its optimize pragma, clang and MSVC their own. Clang's
// -ffp-contract=fast alone disregards every pragma: rounded() below covers it.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

namespace permittivity {

// The value, rounded to a double and opaque to the optimiser: a product
// passed through it is rounded before any addition that uses it, as no
// contraction can reach across the barrier. It costs no instruction.
[[nodiscard]] inline double rounded(double value) {
#if defined(__GNUC__) && defined(__SSE2__)
  __asm__("" : "+x"(value));
#elif defined(__GNUC__) && defined(__aarch64__)
  __asm__("" : "+w"(value));
#else
  volatile double held = value;
  value = held;
#endif
  return value;
}

}  // namespace permittivity
