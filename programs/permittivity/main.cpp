// Complex permittivity of a material against relative humidity, with its
// refractive index, from the permittivity at 0 % humidity.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "program.hpp"
#include "wait_for_key.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "utf16.hpp"
#else
#include <unistd.h>

#include "descriptor_output.hpp"
#endif

namespace {

int run_program(const std::vector<std::string>& arguments) {
  using permittivity::Request;
  const permittivity::CommandLine command_line = permittivity::read_command_line(arguments);
  // Help, version and a usage error answer at once and never wait: whoever
  // typed them is at a prompt that stays.
  if (command_line.request != Request::run) {
    return permittivity::answer(command_line, std::cout, std::cerr);
  }
#ifdef _WIN32
  permittivity::StreamOutput rows(std::cout, _isatty(_fileno(stdout)) != 0);
  const int status = permittivity::run(command_line.options, std::cout, std::cerr, rows);
#else
  permittivity::DescriptorOutput rows(STDOUT_FILENO);
  std::optional<permittivity::EndOnBlockBoundaries> whole_rows_on_signals;
  if (command_line.options.format != permittivity::Format::table) {
    whole_rows_on_signals.emplace();
  }
  const int status = permittivity::run(command_line.options, std::cout, std::cerr, rows);
#endif
  // A console window opened for the table, by a double-click or by a file
  // dropped on the program, stays until the table or the message has been
  // read. The data formats are for programs, which press no keys.
  if (command_line.options.format == permittivity::Format::table) {
    permittivity::wait_for_key();
  }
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
  const int status = run_program(arguments);
  std::cerr.flush();
  std::cerr.rdbuf(nullptr);
  return status;
}
#else
int main(int argc, char* argv[]) {
  return run_program(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
