// The wait for a key press that ends a run at a terminal or a console, so
// that a window opened just for the program stays on screen until the user
// has read it. Where standard input or output is a pipe or a file, nothing
// waits and nothing more is written.
#pragma once

namespace permittivity {

void wait_for_key();

#ifdef _WIN32
namespace detail {
// The console's own wait, where the command interpreter cannot run: the
// line, then one key press (Shift, Ctrl and Alt alone are none), then a
// line end. The handles are the console's input and output.
void wait_at_console(void* input, void* output);
}  // namespace detail
#endif

}  // namespace permittivity
