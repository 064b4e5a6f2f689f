// What the rows of a material hold and how their numbers are written, in the
// table and in the data formats alike.
#pragma once

#include <vector>

#include "text/number_text.hpp"

namespace permittivity {

struct RowSettings {
  int digits = table_digits;  // 1 to 17, or shortest_digits
  std::vector<double> humidities{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};  // percent
  bool decimal_comma = false;  // numbers read and written as 2,5

  [[nodiscard]] char decimal_separator() const { return decimal_comma ? ',' : '.'; }
};

}  // namespace permittivity
