// libFuzzer over the refractive index: any two bit patterns as eps' and
// eps'', infinities, NaN and subnormals included. The fast path and the
// exact test in its integer windows must agree bit for bit with ExactNumber's
// decision, and every answer must be a principal root: n' never negative,
// n'' with the sign of eps''.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "physics/humidity_model.hpp"
#include "physics/root_paths.hpp"

namespace {

double double_at(const std::uint8_t* data) {
  double value = 0.0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || bits_of(a) == bits_of(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != 2 * sizeof(double)) {
    return -1;
  }
  const std::complex<double> eps{double_at(data), double_at(data + sizeof(double))};
  using permittivity::detail::RootPath;
  const auto exact = permittivity::detail::refractive_index_by(eps, RootPath::exact_only);
  for (const RootPath path :
       {RootPath::fast_where_proven, RootPath::every_part_tested, RootPath::narrow_window}) {
    const auto result = permittivity::detail::refractive_index_by(eps, path);
    if (!same_bits(result.root.real(), exact.root.real()) ||
        !same_bits(result.root.imag(), exact.root.imag())) {
      std::abort();
    }
  }
  const std::complex<double> n = permittivity::refractive_index(eps);
  if (std::signbit(n.real()) && !std::isnan(n.real())) {
    std::abort();
  }
  if (!std::isnan(eps.imag()) && !std::isnan(n.imag()) &&
      std::signbit(n.imag()) != std::signbit(eps.imag())) {
    std::abort();
  }
  return 0;
}
