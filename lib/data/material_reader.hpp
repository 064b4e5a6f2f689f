// The material typed at the prompt: two values eps' and eps'', the
// permittivity at 0 % relative humidity, separated by any white space, on
// one line or on two.
#pragma once

#include <complex>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "text/number_text.hpp"

namespace permittivity {

enum class MaterialStatus {
  read,
  failed,  // reported on the error stream
};

struct Material {
  MaterialStatus status;
  std::complex<double> base;  // eps' + i eps'', meaningful when read
};

// What is wrong with a value that is not a number, in a message's words:
// `why_missing` says why a missing one is missing. With a decimal separator
// of ',' the numbers expected are written so; a number written with the
// other separator is told how it is read.
[[nodiscard]] std::string value_complaint(const NumberRead& read, std::string_view value_name,
                                          std::string_view why_missing,
                                          char decimal_separator = '.');

// Why text whose byte-order mark is UTF-16's cannot be read.
[[nodiscard]] std::string utf16_complaint(bool little_endian);

class MaterialReader {
 public:
  // With a decimal separator of ',' the numbers are written 2,5.
  explicit MaterialReader(std::istream& in, char decimal_separator = '.');

  // The material; a value that cannot be read, or the end of the input
  // before it, is reported in one line on `err`, and the second value is
  // not read once the first has failed.
  [[nodiscard]] Material next(std::ostream& err);

 private:
  [[nodiscard]] std::optional<double> value(const NumberRead& read, std::ostream& err,
                                            std::string_view value_name) const;

  std::istream& in_;
  char decimal_separator_;
  InputPosition position_;
};

}  // namespace permittivity
