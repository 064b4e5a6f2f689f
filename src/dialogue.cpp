/*
 * Asks for one material, reads it and writes its table. run_dialogue prompts, reads and hands the
 * values to write_table, which can also be called by itself with values already read. The output
 * is flushed after each part, and the first failed flush or unreadable material ends the work with
 * exit_failure.
 */
#include "dialogue.hpp"

#include <algorithm>
#include <cerrno>
#include <complex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "humidity_model.hpp"
#include "material_reader.hpp"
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
  MaterialReader reader(in, options.decimal_separator());
  const Material material = reader.next(err);
  if (material.status != MaterialStatus::read) {
    return exit_failure;
  }
  return write_table(material.base, out, err, options);
}

int write_table(std::complex<double> base, std::ostream& out, std::ostream& err,
                const Options& options) {
  const auto number = [&options](double value, int digits) {
    return NumberText(value, digits, options.decimal_separator());
  };
  // The echo shows what was read, not fewer digits than the table's default.
  const int echo_digits =
      options.digits == shortest_digits ? shortest_digits : std::max(options.digits, table_digits);

  errno = 0;  // strtod sets ERANGE for an underflow, which is not a write error
  // Under --digits=3 the echo still has table_digits digits, while the rows below have 3.
  out << "\neps = " << number(base.real(), echo_digits) << " - i * "
      << number(base.imag(), echo_digits) << '\n';
  if (!flushed(out, err)) {
    return exit_failure;
  }
  out << table_header;
  for (const double humidity : options.humidities) {
    const std::complex<double> eps = permittivity_at_humidity(base, humidity);
    const std::complex<double> n = refractive_index(eps);
    const int digits = options.digits;
    // The humidity is written in full whatever --digits says, so that 32.8 does not turn into 33
    // at two digits.
    out << number(humidity, shortest_digits) << "\t\t" << number(eps.real(), digits) << '\t'
        << number(eps.imag(), digits) << "\t\t" << number(n.real(), digits) << '\t'
        << number(n.imag(), digits) << '\n';
    // Flushed row by row, so that a row can be seen as soon as it is computed and a failed write
    // stops the loop.
    if (!flushed(out, err)) {
      return exit_failure;
    }
  }
  return exit_ok;
}

}  // namespace permittivity
