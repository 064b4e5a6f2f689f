/*
 * Reads two numbers from a stream as one complex permittivity, and words the complaint for a
 * number that could not be read. MaterialReader::next reads eps' and then eps'' through one shared
 * position_, and passes each result to value, which either unwraps the number or writes one line
 * on the error stream. The wording is kept in free functions because RecordReader builds its own
 * messages for file fields from them.
 */
#include "data/material_reader.hpp"

#include <limits>
#include <ostream>
#include <system_error>

#include "physics/rounded_once.hpp"

namespace permittivity {
namespace {

// The range message cuts this text and the next at their first comma, so no comma may come before
// ", such as".
constexpr std::string_view expected_number =
    "expected a decimal number with a full stop, such as 2.5 or -1.2e-3";
constexpr std::string_view expected_comma_number =
    "expected a decimal number with a decimal comma, such as 2,5 or -1,2e-3";

std::string quoted_excerpt(std::string_view typed) { return '"' + printable_excerpt(typed) + '"'; }

}  // namespace

std::string value_complaint(const NumberRead& read, std::string_view value_name,
                            std::string_view why_missing, char decimal_separator) {
  const std::string_view expected =
      decimal_separator == '.' ? expected_number : expected_comma_number;
  std::string complaint(value_name);
  // Each case appends to the value's name, except the unreadable and UTF-16 ones, which replace
  // it: there the whole input is at fault, not one value.
  switch (read.status) {
    case NumberStatus::missing:
      complaint += " is missing: " + std::string(why_missing) + "; " + std::string(expected);
      break;
    case NumberStatus::not_a_number:
      complaint += " is not a number: " + quoted_excerpt(read.typed) + "; " + std::string(expected);
      // With '.' expected, 2,5 earns the hint about --decimal-comma. With ',' expected, the text
      // is read again with '.', and the opposite hint is given only if that succeeds, so abc gets
      // neither.
      if (decimal_separator == '.' && has_decimal_comma(read.typed)) {
        complaint += "; for numbers such as 2,5, give --decimal-comma";
      } else if (decimal_separator == ',' &&
                 read_number_text(read.typed, '.').status == NumberStatus::ok) {
        complaint += "; with --decimal-comma, numbers are written 2,5";
      }
      break;
    case NumberStatus::too_long:
      complaint += " is too long: " + quoted_excerpt(read.typed) +
                   "; expected a decimal number of at most " + std::to_string(max_word_length) +
                   " characters";
      break;
    case NumberStatus::out_of_range: {
      // The limits are written with the caller's decimal separator, so that they match the form
      // the message asks for.
      const auto largest = [decimal_separator](double sign) {
        return std::string(
            NumberText(sign * std::numeric_limits<double>::max(), table_digits, decimal_separator)
                .view());
      };
      complaint += " is out of range: " + quoted_excerpt(read.typed) + "; " +
                   std::string(expected.substr(0, expected.find(','))) + ", between " +
                   largest(-1) + " and " + largest(1);
      break;
    }
    case NumberStatus::unreadable:
      complaint = "cannot read the input: " + std::generic_category().message(read.read_error);
      break;
    case NumberStatus::utf16_little_endian:
    case NumberStatus::utf16_big_endian:
      complaint = utf16_complaint(read.status == NumberStatus::utf16_little_endian);
      break;
    case NumberStatus::ok:
      break;
  }
  return complaint;
}

std::string utf16_complaint(bool little_endian) {
  return std::string("the input is UTF-16 text (") + (little_endian ? "little" : "big") +
         "-endian); save it as UTF-8 or ANSI text";
}

MaterialReader::MaterialReader(std::istream& in, char decimal_separator)
    : in_(in), decimal_separator_(decimal_separator) {}

Material MaterialReader::next(std::ostream& err) {
  const NumberRead real_read = read_first_number(in_, position_, decimal_separator_);
  const std::optional<double> real_part = value(real_read, err, "eps'");
  if (!real_part) {
    // The base is 0 here and means nothing; callers must check the status first.
    return {MaterialStatus::failed, {}};
  }
  const std::optional<double> loss_part =
      value(read_number(in_, position_, decimal_separator_), err, "eps''");
  if (!loss_part) {
    return {MaterialStatus::failed, {}};
  }
  return {MaterialStatus::read, {*real_part, *loss_part}};
}

std::optional<double> MaterialReader::value(const NumberRead& read, std::ostream& err,
                                            std::string_view value_name) const {
  if (read.status == NumberStatus::ok) {
    return read.value;
  }
  err << "permittivity: "
      << value_complaint(read, value_name, "the input ended before it", decimal_separator_) << '\n';
  return std::nullopt;
}

}  // namespace permittivity
