// The command line: options, as GNU tools take them (getopt_long), and the
// files to read.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/conversion.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"

namespace permittivity {

enum class Request {
  run,  // read the inputs and write what the options ask for
  help,
  version,
  usage_error,  // an option or a value the program does not take
};

// The rows' digits, humidities and decimal separator, and how the inputs
// are read.
struct Options : RowSettings {
  Format format = Format::table;
  RecordSettings records;          // how each FILE is read
  std::vector<std::string> files;  // none: standard input, with the prompt in the table
};

struct CommandLine {
  Request request = Request::run;
  Options options;
  std::string complaint;  // for Request::usage_error: what is wrong, in one line
};

// Reads the options and the file operands in any order; `--` ends the
// options, `-` is standard input. `arguments` is argv without the program
// name; getopt_long reorders a copy of it.
[[nodiscard]] CommandLine read_command_line(const std::vector<std::string>& arguments);

// For help and version: writes the answer and returns its exit status. For a
// usage error: says so in one line on `err` and returns exit_usage.
[[nodiscard]] int answer(const CommandLine& command_line, std::ostream& out, std::ostream& err);

}  // namespace permittivity
