// What a run does once the command line is read: each input in turn, in the
// format asked for.
#pragma once

#include <iosfwd>

#include "command_line.hpp"
#include "data/block_output.hpp"

namespace permittivity {

// Reads standard input, or each file of `options`, and writes the tables or
// the data rows on `out`. An input that cannot be opened or read, or a value
// that is not a number, is reported in one line on `err`; the other inputs
// are still read, and the result is exit_failure. A failed write ends the
// run at once; a closed pipe ends it without a message.
[[nodiscard]] int run(const Options& options, std::ostream& out, std::ostream& err);

// The same with the data formats' rows written to `rows` rather than `out`.
[[nodiscard]] int run(const Options& options, std::ostream& out, std::ostream& err,
                      BlockOutput& rows);

}  // namespace permittivity
