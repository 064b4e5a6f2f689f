// The materials of one input: pairs of values eps' and eps'', each the
// permittivity of a material at 0 % relative humidity, separated by any
// white space. The dialogue reads the first pair of what is typed; the data
// formats read every pair of every input.
#pragma once

#include <complex>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "number_text.hpp"

namespace permittivity {

enum class MaterialStatus {
  read,
  end,     // the input ended before a material's first value
  failed,  // reported on the error stream
};

struct Material {
  MaterialStatus status;
  std::complex<double> base;  // eps' + i eps'', meaningful when read
};

class MaterialReader {
 public:
  // Messages name the input and the line, "NAME:LINE: ", as compilers and
  // GNU tools do; without a name (what is typed at the prompt) they do not.
  MaterialReader(std::istream& in, std::optional<std::string> name);

  // The next material; a value that cannot be read is reported in one line
  // on `err`, and the second value is not read once the first has failed.
  // Where the first value is required, the end before it is a failure too.
  [[nodiscard]] Material next(std::ostream& err, bool first_value_required = false);

 private:
  [[nodiscard]] std::optional<double> value(const NumberRead& read, std::ostream& err,
                                            std::string_view value_name) const;

  std::istream& in_;
  std::optional<std::string> name_;
  InputPosition position_;
  bool at_start_ = true;
};

}  // namespace permittivity
