/*
 * Prints one material as a tab-separated table: an echo of the base value, a fixed header, then a
 * row per humidity with eps and the refractive index computed from it. The output is checked after
 * the echo and after each row, and the first failed check ends the table with false.
 */
#include "data/table_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <complex>
#include <ostream>
#include <string_view>

#include "data/output.hpp"
#include "physics/humidity_model.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

constexpr std::string_view table_header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

}  // namespace

bool write_table(std::complex<double> base, std::ostream& out, std::ostream& err,
                 const RowSettings& settings) {
  const auto number = [&settings](double value, int digits) {
    return NumberText(value, digits, settings.decimal_separator());
  };
  // The echo shows what was read, not fewer digits than the table's default.
  const int echo_digits = settings.digits == shortest_digits
                              ? shortest_digits
                              : std::max(settings.digits, table_digits);

  errno = 0;  // what an earlier call left there (ERANGE, say) is no write error
  // The minus sign is fixed text and eps'' is printed as stored: a base of (2, 0.5) reads as 2 - i
  // * 0.5, and a negative eps'' shows its own sign after it.
  out << "\neps = " << number(base.real(), echo_digits) << " - i * "
      << number(base.imag(), echo_digits) << '\n';
  if (!flushed(out, err)) {
    return false;
  }
  out << table_header;
  for (const double humidity : settings.humidities) {
    // Each row starts from the base, not from the row before, so humidities may come in any order
    // or repeat.
    const std::complex<double> eps = permittivity_at_humidity(base, humidity);
    const std::complex<double> n = refractive_index(eps);
    const int digits = settings.digits;
    // The humidity ignores the digits setting, so 12.5 is not rounded when few digits are asked
    // for.
    out << number(humidity, shortest_digits) << "\t\t" << number(eps.real(), digits) << '\t'
        << number(eps.imag(), digits) << "\t\t" << number(n.real(), digits) << '\t'
        << number(n.imag(), digits) << '\n';
    if (!flushed(out, err)) {
      return false;
    }
  }
  return true;
}

}  // namespace permittivity
