/*
 * Pairs the numbers of a stream into materials and turns each failed read into one line on the
 * error stream. A call to next() reads up to two numbers in turn and passes them through value(),
 * which gives back the number or writes the message and returns nothing. The stream, the position
 * and the first-read flag persist between calls, so each call goes on where the one before it
 * stopped.
 */
#include "material_reader.hpp"

#include <limits>
#include <ostream>
#include <system_error>
#include <utility>

namespace permittivity {
namespace {

constexpr std::string_view expected_number =
    "expected a decimal number with a full stop, such as 2.5 or -1.2e-3";

}  // namespace

// The stream is held by reference, so it must outlive the reader.
MaterialReader::MaterialReader(std::istream& in, std::optional<std::string> name)
    : in_(in), name_(std::move(name)) {}

Material MaterialReader::next(std::ostream& err, bool first_value_required) {
  const NumberRead real_read =
      at_start_ ? read_first_number(in_, position_) : read_number(in_, position_);
  // Cleared before any return, so that a first read that fails is not taken for the start again.
  at_start_ = false;
  // Only a missing first value can end the input quietly. From the input 1 2 3, the first call
  // gives (1, 2); the second reads 3 and then fails, because eps'' is missing.
  if (real_read.status == NumberStatus::missing && !first_value_required) {
    return {MaterialStatus::end, {}};
  }
  const std::optional<double> real_part = value(real_read, err, "eps'");
  if (!real_part) {
    return {MaterialStatus::failed, {}};
  }
  const std::optional<double> loss_part = value(read_number(in_, position_), err, "eps''");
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
  err << "permittivity: ";
  // What concerns the whole input names only the input; a value, its line.
  const bool whole_input = read.status == NumberStatus::unreadable ||
                           read.status == NumberStatus::utf16_little_endian ||
                           read.status == NumberStatus::utf16_big_endian;
  if (name_) {
    err << *name_ << ':';
    if (!whole_input) {
      err << read.line << ':';
    }
    err << ' ';
  }
  switch (read.status) {
    case NumberStatus::missing:
      err << value_name << " is missing: the input ended before it; " << expected_number;
      break;
    case NumberStatus::not_a_number:
      err << value_name << " is not a number: \"" << printable_excerpt(read.typed) << "\"; "
          << expected_number;
      break;
    case NumberStatus::too_long:
      err << value_name << " is too long: \"" << printable_excerpt(read.typed)
          << "\"; expected a decimal number of at most " << max_word_length << " characters";
      break;
    case NumberStatus::out_of_range:
      err << value_name << " is out of range: \"" << printable_excerpt(read.typed)
          << "\"; expected a decimal number with a full stop, between "
          << NumberText(-std::numeric_limits<double>::max()) << " and "
          << NumberText(std::numeric_limits<double>::max());
      break;
    case NumberStatus::unreadable:
      // With a name, the prefix already tells which input failed; without one, the system's reason
      // would stand alone.
      err << (name_ ? "" : "cannot read the input: ")
          << std::generic_category().message(read.read_error);
      break;
    case NumberStatus::utf16_little_endian:
    case NumberStatus::utf16_big_endian:
      err << "the input is UTF-16 text ("
          << (read.status == NumberStatus::utf16_little_endian ? "little" : "big")
          << "-endian); save it as UTF-8 or ANSI text";
      break;
    // Not reached: an ok read has returned above.
    case NumberStatus::ok:
      break;
  }
  err << '\n';
  return std::nullopt;
}

}  // namespace permittivity
