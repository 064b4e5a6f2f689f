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

#include "data_writer.hpp"
#include "dialogue.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"
#include "material_reader.hpp"

namespace permittivity {
namespace {

constexpr int standard_input = 0;
constexpr std::string_view standard_input_name = "(standard input)";

enum class InputResult { done, failed, output_lost };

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

// Every material of one input as data rows; a failed value ends that input.
InputResult write_rows(MaterialReader& reader, DataWriter& writer, std::size_t& material_count,
                       std::ostream& err) {
  for (;;) {
    const Material material = reader.next(err);
    if (material.status == MaterialStatus::end) {
      return InputResult::done;
    }
    if (material.status == MaterialStatus::failed) {
      return InputResult::failed;
    }
    if (!writer.rows(++material_count, material.base)) {
      return InputResult::output_lost;
    }
  }
}

// Says so where the input is the output file; true then.
bool refused_as_output(int descriptor, const std::string& shown_name, std::ostream& err) {
  const auto same = same_file_as_output(descriptor);
  if (same) {
    err << "permittivity: " << shown_name << ": " << *same << '\n';
  }
  return same.has_value();
}

// The materials of one input: its table, or its rows.
InputResult read_materials(MaterialReader& reader, const Options& options, std::ostream& out,
                           std::ostream& err, DataWriter& writer, std::size_t& material_count) {
  if (options.format != Format::table) {
    return write_rows(reader, writer, material_count, err);
  }
  if (write_table(reader, out, err, options) == exit_ok) {
    return InputResult::done;
  }
  return out.good() ? InputResult::failed : InputResult::output_lost;
}

// One file, named as the command line names it.
InputResult read_file(const std::string& name, const Options& options, std::ostream& out,
                      std::ostream& err, DataWriter& writer, std::size_t& material_count) {
  InputFile file(name.c_str());
  const std::string shown_name = printable_text(name);
  if (file.open_error() != 0) {
    err << "permittivity: " << shown_name << ": "
        << std::generic_category().message(file.open_error()) << '\n';
    return InputResult::failed;
  }
  if (refused_as_output(file.descriptor(), shown_name, err)) {
    return InputResult::failed;
  }
  MaterialReader reader(file, shown_name);
  return read_materials(reader, options, out, err, writer, material_count);
}

// Standard input, however often the command line names it: one descriptor,
// one read-ahead and one line count, so that each - reads on where the one
// before it stopped, as `cat - -` does.
struct StandardInput {
  InputFile file{standard_input};
  MaterialReader reader{file, std::string(standard_input_name)};
};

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
  DataWriter writer(rows, err, options);
  if (options.format != Format::table && !writer.header()) {
    return exit_failure;
  }
  std::size_t material_count = 0;
  int status = exit_ok;
  std::optional<StandardInput> standard_in;
  for (const std::string& name :
       options.files.empty() ? std::vector<std::string>{"-"} : options.files) {
    InputResult result = InputResult::failed;
    if (name != "-") {
      result = read_file(name, options, out, err, writer, material_count);
    } else if (!refused_as_output(standard_input, std::string(standard_input_name), err)) {
      if (!standard_in) {
        standard_in.emplace();
      }
      result = read_materials(standard_in->reader, options, out, err, writer, material_count);
    }
    if (result == InputResult::output_lost) {
      return exit_failure;
    }
    if (result == InputResult::failed) {
      status = exit_failure;
    }
  }
  if (options.format != Format::table && !writer.flush()) {
    return exit_failure;
  }
  return status;
}

}  // namespace permittivity
