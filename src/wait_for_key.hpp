// The wait for a key press that ends a run at a terminal or a console, so
// that a window opened just for the program stays on screen until the user
// has read it. Where standard input or output is a pipe or a file, nothing
// waits and nothing more is written.
#pragma once

namespace permittivity {

void wait_for_key();

}  // namespace permittivity
