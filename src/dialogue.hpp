// The console dialogue: prompt, the permittivity typed at 0 % relative
// humidity, and the table of permittivity and refractive index from 0 % to
// 100 %. Over streams, so that it runs the same in tests as in the program.
#pragma once

#include <iosfwd>

#include "exit_status.hpp"

namespace permittivity {

// Returns exit_ok after the whole table; exit_failure, with one line on `err`,
// when a number cannot be read (nothing is then written after the prompt) or
// when `out` cannot be written.
[[nodiscard]] int run_dialogue(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace permittivity
