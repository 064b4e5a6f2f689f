#include "program.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "data/conversion.hpp"
#include "data/record_reader.hpp"
#include "dialogue.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"

namespace permittivity {
namespace {

constexpr int standard_input = 0;
constexpr std::string_view standard_input_name = "(standard input)";

// Whether an input is the regular file that standard output writes, as in
// `permittivity -f tsv a.txt > a.txt`: reading it would read the program's
// own rows, or nothing where the shell emptied it first, so it is refused as
// cat refuses it. (Windows's files have no inode numbers to compare.)
std::optional<std::string> same_file_as_output(int descriptor) {
#ifdef _WIN32
  static_cast<void>(descriptor);
  return std::nullopt;
#else
  struct stat input {};
  struct stat output {};
  if (fstat(descriptor, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0 ||
      !S_ISREG(input.st_mode) || input.st_dev != output.st_dev || input.st_ino != output.st_ino) {
    return std::nullopt;
  }
  return input.st_size == 0 ? "input file is output file, emptied before it could be read"
                            : "input file is output file";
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
  if (options.format == Format::table && options.files.empty()) {
    InputFile in(standard_input);
    return run_dialogue(in, out, err, options);
  }
  Conversion inputs(options.format, options, out, err, rows);
  int status = exit_ok;
  std::optional<StandardInput> standard_in;
  for (const std::string& name :
       options.files.empty() ? std::vector<std::string>{"-"} : options.files) {
    InputResult result = InputResult::failed;
    const bool standard = name == "-";
    const std::string shown_name =
        standard ? std::string(standard_input_name) : printable_text(name);
    std::optional<InputFile> file;
    if (!standard) {
      file.emplace(name.c_str());
    }
    if (file && file->open_error() != 0) {
      inputs.say(shown_name, {0, std::generic_category().message(file->open_error())});
    } else if (const auto same = same_file_as_output(file ? file->descriptor() : standard_input)) {
      inputs.say(shown_name, {0, *same});
    } else if (file) {
      RecordReader reader(*file, options.records);
      result = read(inputs, *file, reader, name, shown_name);
    } else {
      if (!standard_in) {
        standard_in.emplace(options);
      }
      result = read(inputs, standard_in->file, standard_in->reader, "-", shown_name);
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
