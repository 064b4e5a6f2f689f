// Every result of the humidity cubics and of the root's double-double
// arithmetic is the same bits on every platform only if each +, -, *, / and
// sqrt is rounded once to double: no wider registers (the x87's 80 bits) and
// no product fused into a following addition (a contracted multiply-add
// skips the product's rounding). The files that depend on it include this
// header first, so that they hold under any compiler flags rather than only
// under the build's own.
#pragma once

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "permittivity: doubles are evaluated in wider registers here (FLT_EVAL_METHOD is not 0), \
which breaks the correctly rounded root; on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif
#if defined(__FAST_MATH__)
#error \
    "permittivity: -ffast-math reorders and fuses the arithmetic that the root's rounding \
rests on; build without it"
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
