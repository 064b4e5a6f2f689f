// The console dialogue: the prompt, the permittivity typed at 0 % relative
// humidity, and its table. Over streams, so that it runs the same in tests
// as in the program.
#pragma once

#include <iosfwd>

#include "command_line.hpp"
#include "exit_status.hpp"

namespace permittivity {

// The prompt, then the table of the first material typed. Returns exit_ok
// after the whole table; exit_failure, with one line on `err`, when a value
// cannot be read (nothing is then written after the prompt) or when `out`
// cannot be written.
[[nodiscard]] int run_dialogue(std::istream& in, std::ostream& out, std::ostream& err,
                               const Options& options = {});

}  // namespace permittivity
