// What the rows of a material hold and how their numbers are written, in the
// table and in the data formats alike.
#pragma once

#include <vector>

#include "text/number_text.hpp"

namespace permittivity {

struct RowSettings {
  int digits = table_digits;  // 1 to 17, or shortest_digits
  std::vector<double> humidities{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};  // percent
  bool decimal_comma = false;  // numbers written as 2,5
  // The data formats start with UTF-8's byte-order mark, by which Excel
  // tells UTF-8 from the system's code page.
  bool byte_order_mark = false;
  // The data formats' text fields (file names, carried fields, the header's
  // names) as printable_text shows them: for rows that a person reads at a
  // terminal, which their control characters would drive, as ls shows
  // names. Files and pipes get the text as it was read.
  bool escaped_text_fields = false;

  [[nodiscard]] char decimal_separator() const { return decimal_comma ? ',' : '.'; }
};

}  // namespace permittivity
