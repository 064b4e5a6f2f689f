#include "dialogue.hpp"

#include <cerrno>
#include <complex>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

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
constexpr std::string_view expected_number =
    "expected a decimal number with a full stop, such as 2.5 or -1.2e-3";

constexpr int first_humidity = 0;
constexpr int last_humidity = 100;
constexpr int humidity_step = 10;

std::ostream& operator<<(std::ostream& out, const NumberText& number) {
  return out << number.view();
}

void report_unreadable(std::ostream& err, std::string_view name, const NumberRead& read) {
  err << "permittivity: ";
  switch (read.status) {
    case NumberStatus::missing:
      err << name << " is missing: the input ended before it; " << expected_number;
      break;
    case NumberStatus::not_a_number:
      err << name << " is not a number: \"" << printable_excerpt(read.typed) << "\"; "
          << expected_number;
      break;
    case NumberStatus::out_of_range:
      err << name << " is out of range: \"" << printable_excerpt(read.typed)
          << "\"; expected a decimal number with a full stop, between "
          << NumberText(-std::numeric_limits<double>::max()) << " and "
          << NumberText(std::numeric_limits<double>::max());
      break;
    case NumberStatus::unreadable:
      err << "cannot read the input: " << std::generic_category().message(read.read_error);
      break;
    case NumberStatus::utf16_little_endian:
    case NumberStatus::utf16_big_endian:
      err << "the input is UTF-16 text ("
          << (read.status == NumberStatus::utf16_little_endian ? "little" : "big")
          << "-endian); save it as UTF-8 or ANSI text";
      break;
    case NumberStatus::ok:
      break;
  }
  err << '\n';
}

// The value read; on failure, says why on `err`.
std::optional<double> value_read(const NumberRead& read, std::ostream& err, std::string_view name) {
  if (read.status != NumberStatus::ok) {
    report_unreadable(err, name, read);
    return std::nullopt;
  }
  return read.value;
}

}  // namespace

int run_dialogue(std::istream& in, std::ostream& out, std::ostream& err) {
  errno = 0;
  out << prompt;
  if (!flushed(out, err)) {
    return exit_failure;
  }

  // The second value is not read once the first has failed.
  const std::optional<double> real_part = value_read(read_first_number(in), err, "eps'");
  if (!real_part) {
    return exit_failure;
  }
  const std::optional<double> loss_part = value_read(read_number(in), err, "eps''");
  if (!loss_part) {
    return exit_failure;
  }
  const std::complex<double> base{*real_part, *loss_part};

  errno = 0;  // strtod sets ERANGE for an underflow, which is not a write error
  out << "\neps = " << NumberText(base.real()) << " - i * " << NumberText(base.imag()) << '\n';
  if (!flushed(out, err)) {
    return exit_failure;
  }

  out << table_header;
  for (int humidity = first_humidity; humidity <= last_humidity; humidity += humidity_step) {
    const std::complex<double> eps = permittivity_at_humidity(base, humidity);
    const std::complex<double> n = refractive_index(eps);
    out << std::to_string(humidity) << "\t\t" << NumberText(eps.real()) << '\t'
        << NumberText(eps.imag()) << "\t\t" << NumberText(n.real()) << '\t' << NumberText(n.imag())
        << '\n';
    if (!flushed(out, err)) {
      return exit_failure;
    }
  }
  return exit_ok;
}

}  // namespace permittivity
