// Checks the console's own wait at a real console (Wine gives one to a
// program in a pseudo-terminal): key records put into its input with
// WriteConsoleInput, Shift, Ctrl and Alt alone and a key released must not
// end it, the first key pressed must, and none after it be taken; the line
// must end after it. Exit status 0 when all holds; else what failed.
#include <windows.h>

#include <array>
#include <cstdio>

#include "wait_for_key.hpp"

namespace {

INPUT_RECORD key(WORD virtual_key, bool down, char typed = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.AsciiChar = typed;
  return record;
}

int failed(const char* what) {
  std::fprintf(stderr, "console_wait_check: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  if (GetConsoleScreenBufferInfo(output, &before) == 0) {
    return failed("no console");
  }
  const std::array<INPUT_RECORD, 6> records{key(VK_SHIFT, true), key(VK_CONTROL, true),
                                            key(VK_MENU, true),  key('J', false, 'j'),
                                            key('K', true, 'k'), key('X', true, 'x')};
  DWORD count = 0;
  if (WriteConsoleInputA(input, records.data(), static_cast<DWORD>(records.size()), &count) == 0 ||
      count != records.size()) {
    return failed("the key records were not taken");
  }
  permittivity::detail::wait_at_console(input, output);
  DWORD left = 0;
  GetNumberOfConsoleInputEvents(input, &left);
  if (left != 1) {
    return failed("the wait did not end at the first key pressed");
  }
  CONSOLE_SCREEN_BUFFER_INFO after{};
  GetConsoleScreenBufferInfo(output, &after);
  if (after.dwCursorPosition.X != 0 || after.dwCursorPosition.Y != before.dwCursorPosition.Y + 1) {
    return failed("no line end after the wait");
  }
  return 0;
}
