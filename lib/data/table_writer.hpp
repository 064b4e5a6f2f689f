// The table of one material for a person: the echo of what was read, the
// header and one row per humidity of the permittivity and the refractive
// index, tab-separated as the console shows it.
#pragma once

#include <complex>
#include <iosfwd>

#include "data/row_settings.hpp"

namespace permittivity {

// The echo line, the header and the rows of `base` (eps' + i eps''), each
// flushed for a person watching. False, with one line on `err`, when `out`
// cannot be written.
[[nodiscard]] bool write_table(std::complex<double> base, std::ostream& out, std::ostream& err,
                               const RowSettings& settings);

}  // namespace permittivity
