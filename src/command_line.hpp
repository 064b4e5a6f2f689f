// The program's few options. It takes its two values from standard input
// only; the command line can ask for help or the version, nothing else.
#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace permittivity {

enum class Request {
  dialogue,  // no arguments: prompt for the values, write the table
  help,
  version,
  unknown,  // an argument the program does not take
};

struct CommandLine {
  Request request;
  std::string_view argument;  // the one not understood, for Request::unknown
};

// The first argument decides; with --help or --version, what follows is
// not looked at.
[[nodiscard]] CommandLine read_command_line(const std::vector<std::string_view>& arguments);

// For help and version: writes the answer and returns its exit status. For an
// unknown argument: says so in one line on `err` and returns exit_usage.
[[nodiscard]] int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err);

}  // namespace permittivity
