#include "program.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "data/conversion.hpp"
#include "data/output.hpp"
#include "data/record_reader.hpp"
#include "dialogue.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"

namespace permittivity {
namespace {

constexpr int standard_input = 0;
constexpr std::string_view standard_input_name = "(standard input)";

// An input as messages and tables name it.
std::string shown_name(const std::string& name) {
  return name == "-" ? std::string(standard_input_name) : printable_text(name);
}

// Whether the input `name` (- for standard input) is the regular file that
// standard output writes, as in `permittivity -f tsv a.txt > a.txt`, `>>`
// or `1<>`: reading it would read the program's own rows, or nothing where
// the shell emptied it first, and writing would change a file the program
// was told to read. It is asked of every input before any byte is written.
// (Windows's files have no inode numbers to compare.)
std::optional<std::string> same_file_as_output(const std::string& name) {
#ifdef _WIN32
  static_cast<void>(name);
  return std::nullopt;
#else
  struct stat input {};
  struct stat output {};
  const int found = name == "-" ? fstat(standard_input, &input) : stat(name.c_str(), &input);
  if (found != 0 || fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(input.st_mode) ||
      input.st_dev != output.st_dev || input.st_ino != output.st_ino) {
    return std::nullopt;
  }
  return input.st_size == 0 ? "input file is output file, emptied before it could be read"
                            : "input file is output file";
#endif
}

// Whether standard output is open: closed (>&-), the first file opened
// would take its descriptor and be written as the output.
bool output_is_open() {
#ifdef _WIN32
  return true;
#else
  struct stat output {};
  return fstat(STDOUT_FILENO, &output) == 0 || errno != EBADF;
#endif
}

// Standard input, however often the command line names it: one descriptor,
// one read-ahead, one line count and one layout, so that each - reads on
// where the one before it stopped, as `cat - -` does.
struct StandardInput {
  explicit StandardInput(const Options& options) : reader(file, options.records) {}
  InputFile file{standard_input};
  RecordReader reader;
};

// The materials of one input file; the rows keep up with a slow input: what
// is made is written before the program waits for more.
InputResult read(Conversion& conversion, InputFile& file, RecordReader& reader,
                 std::string_view data_name, const std::string& shown_name) {
  file.before_waiting([&conversion] { conversion.write_rows_made(); });
  const InputResult result = conversion.read(reader, data_name, shown_name);
  file.before_waiting(nullptr);
  return result;
}

}  // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
  StreamOutput rows(out);
  return run(options, out, err, rows);
}

int run(const Options& options, std::ostream& out, std::ostream& err, BlockOutput& rows) {
  if (!output_is_open()) {
    output_lost(err, EBADF);
    return exit_failure;
  }
  const std::vector<std::string> names =
      options.files.empty() ? std::vector<std::string>{"-"} : options.files;
  bool output_is_an_input = false;
  for (const std::string& name : names) {
    if (const auto same = same_file_as_output(name)) {
      err << "permittivity: " << shown_name(name) << ": " << *same << '\n';
      output_is_an_input = true;
    }
  }
  if (output_is_an_input) {
    return exit_failure;
  }
  if (options.format == Format::table && options.files.empty()) {
    InputFile in(standard_input);
    return run_dialogue(in, out, err, options);
  }
  Options settings = options;
  settings.escaped_text_fields = rows.at_terminal();
  Conversion inputs(settings.format, settings, out, err, rows);
  int status = exit_ok;
  std::optional<StandardInput> standard_in;
  for (const std::string& name : names) {
    InputResult result = InputResult::failed;
    const std::string shown = shown_name(name);
    if (name != "-") {
      InputFile file(name.c_str());
      if (file.open_error() != 0) {
        inputs.say(shown, {0, std::generic_category().message(file.open_error())});
      } else {
        RecordReader reader(file, settings.records);
        result = read(inputs, file, reader, name, shown);
      }
    } else {
      if (!standard_in) {
        standard_in.emplace(options);
      }
      result = read(inputs, standard_in->file, standard_in->reader, "-", shown);
    }
    if (result == InputResult::output_lost) {
      return exit_failure;
    }
    if (result == InputResult::failed) {
      status = exit_failure;
    }
  }
  return inputs.finish() ? status : exit_failure;
}

}  // namespace permittivity
