// Complex permittivity of a material against relative humidity, with its
// refractive index, from the permittivity at 0 % humidity.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "end_on_block_boundaries.hpp"
#include "program.hpp"
#include "wait_for_key.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "handle_output.hpp"
#include "utf16.hpp"
#else
#include <unistd.h>

#include "descriptor_output.hpp"
#endif

namespace {

int run(const permittivity::CommandLine& command_line) {
  using permittivity::Request;
  if (command_line.request != Request::run) {
    return permittivity::answer(command_line, std::cout, std::cerr);
  }
#ifdef _WIN32
  // At a console the rows are text for a person, shown as the characters
  // they hold, through the console's own text; elsewhere bytes for programs.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode) != 0) {
    permittivity::StreamOutput rows(std::cout, true);
    return permittivity::run(command_line.options, std::cout, std::cerr, rows);
  }
  permittivity::HandleOutput rows(output, _isatty(_fileno(stdout)) != 0);
#else
  permittivity::DescriptorOutput rows(STDOUT_FILENO);
#endif
  std::optional<permittivity::EndOnBlockBoundaries> whole_rows_on_signals;
  if (command_line.options.format != permittivity::Format::table) {
    whole_rows_on_signals.emplace();
  }
  return permittivity::run(command_line.options, std::cout, std::cerr, rows);
}

int run_program(const std::vector<std::string>& arguments) {
  const int status = run(permittivity::read_command_line(arguments));
  std::cout.flush();
  // A window opened for the program alone, by a double-click, a file dropped
  // on it, a launcher or `xterm -e`, stays until what it shows has been
  // read: the table, the rows, the help or a message. Wherever a shell or a
  // program started it, its window stays anyway, and nothing waits.
  permittivity::wait_for_key();
  return status;
}

}  // namespace

#ifdef _WIN32
// The arguments as UTF-16, so that a file name in any script reaches the
// program as it was given, not as the ANSI code page can spell it. Messages
// name files in UTF-8, which the console is given as the characters they
// are.
int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(permittivity::utf8_from_utf16(argv[i]));
  }
  permittivity::ConsoleText error_text(GetStdHandle(STD_ERROR_HANDLE));
  std::cerr.rdbuf(&error_text);
  // Standard output likewise where it is a console; to a pipe or a file it
  // stays the C library's, in text mode.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  permittivity::ConsoleText output_text(output);
  DWORD mode = 0;
  std::streambuf* const library_output =
      GetConsoleMode(output, &mode) != 0 ? std::cout.rdbuf(&output_text) : nullptr;
  const int status = run_program(arguments);
  std::cerr.flush();
  std::cerr.rdbuf(nullptr);
  if (library_output != nullptr) {
    std::cout.rdbuf(library_output);
  }
  return status;
}
#else
int main(int argc, char* argv[]) {
  return run_program(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
