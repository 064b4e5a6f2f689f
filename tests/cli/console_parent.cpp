// A parent in the console of the program it starts, as cmd or a launcher
// is: `console_parent EVENT COMMAND...` runs COMMAND with this process's
// console and standard handles, and exits with its exit code. With EVENT
// 0 (Ctrl+C), 1 (Ctrl+Break) or 2 (the window closed) it gives the program
// that console control event once a line comes on its standard input, as
// the console gives it: on a thread of the program's own that runs
// kernel32's CtrlRoutine. With EVENT "none" it gives none.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The command line after its first two arguments (this program and EVENT),
// as it was given.
std::wstring command_after_event(const wchar_t* line) {
  if (*line == L'"') {
    line = std::wcschr(line + 1, L'"');
    line = line == nullptr ? L"" : line + 1;
  }
  for (int skipped = 0; skipped < 2; ++skipped) {
    line += std::wcscspn(line, L" \t");
    line += std::wcsspn(line, L" \t");
  }
  return line;
}

int failed(const char* what) {
  std::fprintf(stderr, "console_parent: %s (error %lu)\n", what, GetLastError());
  return 125;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 3) {
    std::fputs("usage: console_parent 0|1|2|none COMMAND...\n", stderr);
    return 125;
  }
  const bool gives_event = std::wcscmp(argv[1], L"none") != 0;
  const auto event = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  std::wstring command = command_after_event(GetCommandLineW());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &started) == 0) {
    return failed("cannot start the command");
  }
  if (gives_event) {
    char line[16];
    if (std::fgets(line, sizeof line, stdin) != nullptr) {
      // Where kernel32 is in this process, it is in every other of the
      // session, as the console relies on when it gives an event.
      const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "CtrlRoutine")));
      const HANDLE thread =
          routine == nullptr
              ? nullptr
              : CreateRemoteThread(started.hProcess, nullptr, 0, routine,
                                   reinterpret_cast<void*>(ULONG_PTR{event}), 0, nullptr);
      if (thread == nullptr) {
        TerminateProcess(started.hProcess, 125);
        return failed("cannot give the event");
      }
      CloseHandle(thread);
    }
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}
