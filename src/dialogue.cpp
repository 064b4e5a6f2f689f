#include "dialogue.hpp"

#include <cerrno>
#include <complex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "humidity_model.hpp"
#include "number_text.hpp"
#include "output.hpp"

namespace permittivity {
namespace {

constexpr std::string_view prompt =
    "Enter real and imaginary part (eps' and eps'') of the complex dielectric permittivity  "
    "eps' - i*eps'':\n";
constexpr std::string_view table_header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

}  // namespace

int run_dialogue(std::istream& in, std::ostream& out, std::ostream& err, const Options& options) {
  errno = 0;
  out << prompt;
  if (!flushed(out, err)) {
    return exit_failure;
  }
  MaterialReader reader(in, std::nullopt);
  return write_table(reader, out, err, options);
}

int write_table(MaterialReader& reader, std::ostream& out, std::ostream& err,
                const Options& options) {
  const Material material = reader.next(err, true);
  if (material.status != MaterialStatus::read) {
    return exit_failure;
  }
  const std::complex<double> base = material.base;
  const auto number = [&options](double value) { return NumberText(value, options.digits); };

  errno = 0;  // strtod sets ERANGE for an underflow, which is not a write error
  out << "\neps = " << number(base.real()) << " - i * " << number(base.imag()) << '\n';
  if (!flushed(out, err)) {
    return exit_failure;
  }
  out << table_header;
  for (const int humidity : options.humidities) {
    const std::complex<double> eps = permittivity_at_humidity(base, humidity);
    const std::complex<double> n = refractive_index(eps);
    out << std::to_string(humidity) << "\t\t" << number(eps.real()) << '\t' << number(eps.imag())
        << "\t\t" << number(n.real()) << '\t' << number(n.imag()) << '\n';
    if (!flushed(out, err)) {
      return exit_failure;
    }
  }
  return exit_ok;
}

}  // namespace permittivity
