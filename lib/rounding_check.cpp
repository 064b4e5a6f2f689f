// The check of the built core, run as a step of the build on the target (or
// its emulator) before anything links the core: a build whose flags or
// start-up code change the arithmetic stops here rather than write wrong
// numbers. rounded_once.hpp stops the flags that the compiler names in a
// macro; this stops the rest (clang 14 names neither -fassociative-math nor
// -freciprocal-math nor -fno-signed-zeros, and -ffast-math at link time
// alone makes the processor flush subnormals to zero). It asks the core for
// a few hard results and asks the arithmetic compiled with the core's flags
// the questions that each of those flags answers wrongly. Every expected
// value is worked out independently: the roots with tests/exact_reference.py,
// the cubics in exact rationals rounded at each step, the rest by IEEE 754.
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "physics/humidity_model.hpp"
#include "physics/rounded_once.hpp"
#include "text/humidity_list.hpp"
#include "text/number_text.hpp"

namespace {

using Complex = std::complex<double>;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double max_double = std::numeric_limits<double>::max();
constexpr double min_subnormal = std::numeric_limits<double>::denorm_min();

// Doubles are compared as their encodings, which no flag can reinterpret:
// -0 is not 0, and every NaN is NaN.
std::uint64_t encoding(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool is_nan(double value) {
  constexpr std::uint64_t exponent_bits = 0x7ffULL << 52U;
  const std::uint64_t bits = encoding(value);
  return (bits & exponent_bits) == exponent_bits && (bits & ~(exponent_bits | 1ULL << 63U)) != 0;
}

bool same(double actual, double expected) {
  return is_nan(expected) ? is_nan(actual) : encoding(actual) == encoding(expected);
}

// The flags' effects, on values the optimiser cannot see through.
volatile double opaque_one = 1.0;
volatile double opaque_two_to_53 = 0x1p53;
volatile double opaque_three = 3.0;
volatile double opaque_zero = 0.0;
volatile double opaque_minus_zero = -0.0;
volatile double opaque_infinity = inf;
volatile double opaque_nan = nan;
volatile double opaque_min_subnormal = min_subnormal;
volatile double opaque_min_normal = std::numeric_limits<double>::min();

class Check {
 public:
  void expect(const char* what, double actual, double expected) {
    if (!same(actual, expected)) {
      fail(what);
      static_cast<void>(std::fprintf(stderr, "  gives %a, not %a\n", actual, expected));
    }
  }
  void expect(const char* what, Complex actual, Complex expected) {
    if (!same(actual.real(), expected.real()) || !same(actual.imag(), expected.imag())) {
      fail(what);
      static_cast<void>(std::fprintf(stderr, "  gives %a%+ai, not %a%+ai\n", actual.real(),
                                     actual.imag(), expected.real(), expected.imag()));
    }
  }
  void expect(const char* what, bool holds) {
    if (!holds) {
      fail(what);
    }
  }
  void expect_text(const char* what, const permittivity::NumberText& actual,
                   std::string_view expected) {
    if (actual.view() != expected) {
      fail(what);
      static_cast<void>(std::fprintf(stderr, "  gives \"%.*s\", not \"%.*s\"\n",
                                     static_cast<int>(actual.view().size()), actual.view().data(),
                                     static_cast<int>(expected.size()), expected.data()));
    }
  }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  void fail(const char* what) {
    static_cast<void>(std::fprintf(stderr, "permittivity: rounding check: %s\n", what));
    failed_ = true;
  }
  bool failed_ = false;
};

void check_the_arithmetic(Check& check) {
  const double two_to_53 = opaque_two_to_53;  // read once: the same value twice
  check.expect("(1 + 2^53) - 2^53, regrouped (-fassociative-math)",
               (opaque_one + two_to_53) - two_to_53, 0.0);
  check.expect("3 / 10, a product by a reciprocal (-freciprocal-math)", opaque_three / 10.0, 0.3);
  check.expect("-0 + 0, a zero's sign lost (-fno-signed-zeros)", opaque_minus_zero + 0.0, 0.0);
  check.expect("0 - 0, a zero's sign lost (-fno-signed-zeros)", 0.0 - opaque_zero, 0.0);
  const double not_a_number = opaque_nan;
  check.expect("infinity and NaN, taken for finite (-ffinite-math-only)",
               opaque_infinity > max_double && not_a_number != not_a_number);
  check.expect("the smallest subnormal doubled, read as zero (-ffast-math at link time)",
               opaque_min_subnormal + opaque_min_subnormal, 2 * min_subnormal);
  check.expect("the smallest normal halved, flushed to zero (-ffast-math at link time)",
               opaque_min_normal * 0.5, 0x1p-1023);
}

void check_the_cubics(Check& check) {
  check.expect("the cubics at 2.3 %", permittivity::permittivity_at_humidity({2.5, 0.1}, 2.3),
               Complex{2.58795202852, 0.14407099092000003});
  check.expect("the cubics at 10 %", permittivity::permittivity_at_humidity({1, 1}, 10),
               Complex{1.3277599999999998, 1.1656600000000001});
}

void check_the_root(Check& check) {
  struct RootCase {
    const char* what;
    Complex eps;
    Complex expected;
  };
  const std::initializer_list<RootCase> cases = {
      {"the root of 1 + 0.0001i", {1, 0.0001}, {0x1.000000055e63cp+0, 0x1.a36e2ea8f8661p-15}},
      {"the root at 2.3 %",
       {2.58795202852, 0.14407099092000003},
       {0x1.9bfd4e599606ep+0, 0x1.6eaec099d1b2bp-5}},
      {"the root of the largest parts",
       {max_double, max_double},
       {0x1.19435caffa9f8p+512, 0x1.d203138f6c828p+510}},
      {"a root just below a midpoint",
       {0, 0x1.fffffffffffffp+0},
       {0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1}},
      {"a root far closer than a unit to a midpoint",
       {0x1p-107, 0x1.fffffffffffffp+0},
       {1, 0x1.fffffffffffffp-1}},
      {"the root of the smallest subnormal", {min_subnormal, 0}, {0x1p-537, 0}},
      {"a subnormal loss", {1, 0x0.012688b70e62bp-1022}, {1, 0x0.0093445b87315p-1022}},
      {"a subnormal loss rounding up",
       {0x1.fffffffffffffp-1, min_subnormal},
       {0x1.fffffffffffffp-1, min_subnormal}},
      {"a subnormal smaller part",
       {-20, 0x0.00000000013a8p-1022},
       {0x0.0000000000233p-1022, 0x1.1e3779b97f4a8p+2}},
      {"the root of -4 - 0i", {-4, -0.0}, {0, -2}},
      {"the root of -4 + 0i", {-4, 0}, {0, 2}},
      {"the root of 4 - 0i", {4, -0.0}, {2, -0.0}},
      {"the root of -0 + 0i", {-0.0, 0}, {0, 0}},
      // C11 Annex G.6.4.2.
      {"the root of 1 + i inf", {1, inf}, {inf, inf}},
      {"the root of 1 - i inf", {1, -inf}, {inf, -inf}},
      {"the root of NaN + i inf", {nan, inf}, {inf, inf}},
      {"the root of -inf + i", {-inf, 1}, {0, inf}},
      {"the root of -inf - i", {-inf, -1}, {0, -inf}},
      {"the root of inf + i", {inf, 1}, {inf, 0}},
      {"the root of inf + i NaN", {inf, nan}, {inf, nan}},
      {"the root of NaN + i", {nan, 1}, {nan, nan}},
      {"the root of 1 + i NaN", {1, nan}, {nan, nan}},
  };
  for (const RootCase& c : cases) {
    check.expect(c.what, permittivity::refractive_index(c.eps), c.expected);
    // Twice in one call, so that both lanes of a pair take the case.
    const std::array<double, 2> real{c.eps.real(), c.eps.real()};
    const std::array<double, 2> imaginary{c.eps.imag(), c.eps.imag()};
    std::array<double, 2> root_real{};
    std::array<double, 2> root_imaginary{};
    permittivity::refractive_indices(real.data(), imaginary.data(), root_real.data(),
                                     root_imaginary.data(), 2);
    for (std::size_t lane = 0; lane < 2; ++lane) {
      check.expect(c.what, Complex{root_real[lane], root_imaginary[lane]}, c.expected);
    }
  }
}

void check_the_texts(Check& check) {
  using permittivity::NumberText;
  using permittivity::read_number_text;
  using permittivity::shortest_digits;
  check.expect("0.1 read", read_number_text("0.1").value, 0x1.999999999999ap-4);
  check.expect("2.3 read", read_number_text("2.3").value, 0x1.2666666666666p+1);
  check.expect("-0 read", read_number_text("-0").value, -0.0);
  check.expect("4.9e-324 read", read_number_text("4.9e-324").value, min_subnormal);
  check.expect("2.2250738585072011e-308 read", read_number_text("2.2250738585072011e-308").value,
               0x0.fffffffffffffp-1022);
  const std::vector<double> humidities =
      permittivity::read_humidity_list("0:0.3:0.1,75.3").humidities;
  const bool all_read = humidities.size() == 5;
  check.expect("0.1 % as a humidity", all_read ? humidities[1] : nan, 0x1.999999999999ap-4);
  check.expect("0.3 % as a humidity", all_read ? humidities[3] : nan, 0x1.3333333333333p-2);
  check.expect("75.3 % as a humidity", all_read ? humidities[4] : nan, 0x1.2d33333333333p+6);
  check.expect_text("NaN written", NumberText(nan, shortest_digits), "nan");
  check.expect_text("-0 written", NumberText(-0.0, shortest_digits), "-0");
  check.expect_text("infinity written", NumberText(inf, shortest_digits), "inf");
  check.expect_text("0.1 written", NumberText(0.1, shortest_digits), "0.1");
  check.expect_text("the smallest subnormal written", NumberText(min_subnormal, shortest_digits),
                    "5e-324");
}

}  // namespace

int main() {
  Check check;
  check_the_arithmetic(check);
  check_the_cubics(check);
  check_the_root(check);
  check_the_texts(check);
  if (check.failed()) {
    static_cast<void>(std::fputs(
        "permittivity: this build does not round every floating-point operation once, as the "
        "numbers need: build without -ffast-math and its parts (-funsafe-math-optimizations, "
        "-fassociative-math, -freciprocal-math, -fno-signed-zeros, -ffinite-math-only) and "
        "without flushing subnormals to zero\n",
        stderr));
    return 1;
  }
  return 0;
}
