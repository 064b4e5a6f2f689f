#include <windows.h>

#include <cstdlib>

#include "wait_for_key.hpp"

namespace permittivity {

void wait_for_key() {
  // Only a person at a console can press a key, as after a double-click,
  // which opens one: a pipe or a file is not kept waiting, and the output
  // then ends with the last row.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) == 0 || GetConsoleMode(output, &mode) == 0) {
    return;
  }
  // Keys typed ahead, such as a second line pasted with the values, must not
  // end the wait before the table has been read.
  FlushConsoleInputBuffer(input);
  // The command interpreter's own "pause" prompts and waits for one key; the
  // command is fixed, and whether it succeeds changes nothing.
  static_cast<void>(std::system("pause"));  // NOLINT(cert-env33-c,concurrency-mt-unsafe)
}

}  // namespace permittivity
