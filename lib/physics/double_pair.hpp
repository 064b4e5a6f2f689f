// Two doubles in one register (SSE2, NEON, WebAssembly's SIMD), for the
// root's fast path on two permittivities at once. Each lane of a +, -, *, /
// or square root is the IEEE operation on that lane's doubles, rounded once
// as the scalar one is, so that a lane gives the same bits as the scalar
// arithmetic does, and the same error bounds hold for it. Made with the
// vector extensions of GCC and clang, which every compiler of this project
// has; where the target has no vector registers, the compiler splits the
// operations into scalar ones, with the same results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "physics/rounded_once.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#if !defined(__GNUC__)
#error "permittivity: the root's fast path needs the vector extensions of GCC or clang"
#endif

namespace permittivity {

using DoublePair = double __attribute__((vector_size(16)));
using BitsPair = std::uint64_t __attribute__((vector_size(16)));

[[nodiscard]] inline double square_root(double value) { return std::sqrt(value); }

[[nodiscard]] inline DoublePair square_root(DoublePair value) {
#if defined(__SSE2__)
  return _mm_sqrt_pd(value);
#elif defined(__aarch64__)
  return vsqrtq_f64(value);
#elif defined(__wasm_simd128__)
  return wasm_f64x2_sqrt(value);
#else
  return DoublePair{std::sqrt(value[0]), std::sqrt(value[1])};
#endif
}

// Both lanes rounded to double and opaque to the optimiser, as rounded()
// holds one.
[[nodiscard]] inline DoublePair rounded(DoublePair value) {
#if defined(__SSE2__)
  __asm__("" : "+x"(value));
#elif defined(__aarch64__)
  __asm__("" : "+w"(value));
#else
  volatile DoublePair held = value;
  value = held;
#endif
  return value;
}

// The value's encoding with the bits in `mask` cleared.
[[nodiscard]] inline double with_bits_cleared(double value, std::uint64_t mask) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= ~mask;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

[[nodiscard]] inline DoublePair with_bits_cleared(DoublePair value, std::uint64_t mask) {
  BitsPair bits{};
  std::memcpy(&bits, &value, sizeof bits);
  bits &= BitsPair{~mask, ~mask};
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace permittivity
