#include "command_line.hpp"

#include <cerrno>
#include <ostream>

#include "exit_status.hpp"
#include "number_text.hpp"
#include "output.hpp"

namespace permittivity {
namespace {

#ifdef _WIN32
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

constexpr std::string_view usage_before_options =
    "Usage: permittivity [--help | --version]\n"
    "\n"
    "Reads the complex permittivity eps' - i*eps'' of a material at 0 % relative\n"
    "humidity from standard input, as two decimal numbers eps' and eps'', and\n"
    "writes a tab-separated table of the permittivity corrected for 0 to 100 %\n"
    "humidity in steps of 10 %, with the complex refractive index n' - i*n''\n"
    "(the principal square root) for each row.\n"
    "\n"
    "Example:\n"
    "  echo 2.5 0.1 | permittivity\n"
    "\n"
    "Options:\n";
constexpr std::string_view help_option = on_windows ? "  -h, --help, /?  show this help and exit\n"
                                                    : "  -h, --help      show this help and exit\n";
constexpr std::string_view usage_after_options =
    "      --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the table was written\n"
    "  1  a value could not be read, or the output could not be written\n"
    "  2  the command line was not understood\n";

}  // namespace

CommandLine read_command_line(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) {
    return {Request::dialogue, {}};
  }
  const std::string_view first = arguments.front();
  if (first == "--help" || first == "-h" || (on_windows && first == "/?")) {
    return {Request::help, {}};
  }
  if (first == "--version") {
    return {Request::version, {}};
  }
  return {Request::unknown, first};
}

int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err) {
  errno = 0;
  switch (command_line.request) {
    case Request::help:
      out << usage_before_options << help_option << usage_after_options;
      break;
    case Request::version:
      out << "permittivity " PERMITTIVITY_VERSION "\n";
      break;
    case Request::unknown:
      err << "permittivity: unexpected argument \"" << printable_excerpt(command_line.argument)
          << "\": the two values are read from standard input; see 'permittivity --help'\n";
      return exit_usage;
    case Request::dialogue:
      break;
  }
  return flushed(out, err) ? exit_ok : exit_failure;
}

}  // namespace permittivity
