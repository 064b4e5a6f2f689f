#include <windows.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "wait_for_key.hpp"

namespace permittivity {
namespace detail {

// The command interpreter's own line, for when it cannot be run (COMSPEC
// pointing nowhere, or cmd.exe blocked by policy): the console itself then
// waits for one key, so that a window opened for the table still stays.
void wait_at_console(void* input, void* output) {
  constexpr std::string_view line = "Press any key to continue . . . ";
  DWORD written = 0;
  WriteConsoleA(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  INPUT_RECORD record{};
  DWORD count = 0;
  while (ReadConsoleInputA(input, &record, 1, &count) != 0 && count == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0) {
      const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
      if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
        break;
      }
    }
  }
  WriteConsoleA(output, "\r\n", 2, &written, nullptr);
}

}  // namespace detail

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
  // A console that other processes share, cmd's at a prompt or running a
  // .bat file, stays when the program ends: only a console made for the
  // program alone (a double-click, a dropped file, a shortcut) would close.
  std::array<DWORD, 2> processes{};
  if (GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) != 1) {
    return;
  }
  // Keys typed ahead, such as a second line pasted with the values, must not
  // end the wait before the table has been read.
  FlushConsoleInputBuffer(input);
  // The command interpreter's own "pause" prompts and waits for one key; the
  // command is fixed. It returns 0 once a key was pressed.
  if (std::system("pause") != 0) {  // NOLINT(cert-env33-c,concurrency-mt-unsafe)
    detail::wait_at_console(input, output);
  }
}

}  // namespace permittivity
