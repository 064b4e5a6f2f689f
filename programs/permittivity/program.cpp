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

#include "data/data_writer.hpp"
#include "data/record_reader.hpp"
#include "data/table_writer.hpp"
#include "dialogue.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"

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

// Past this many messages about the lines of one input, the rest are
// counted, not shown: a file of another layout says so in a screenful.
constexpr std::size_t max_line_messages = 20;

std::string lines_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// One run over its inputs: where the rows go, the carried fields of the
// data formats' header, and the lines that could not be read.
class Inputs {
 public:
  Inputs(const Options& options, std::ostream& out, std::ostream& err, BlockOutput& rows)
      : options_(options),
        out_(out),
        err_(err),
        writer_(rows, err, options.format == Format::csv ? DataFormat::csv : DataFormat::tsv,
                options) {}

  // The materials of one input, a line each; `data_name` names the input in
  // the rows, `shown_name` in messages and tables.
  InputResult read(InputFile& file, RecordReader& reader, std::string_view data_name,
                   const std::string& shown_name);

  // Ends the rows: the header if no input had any, what is buffered, and the
  // count of the lines that could not be read. False when that count is not
  // 0 or the output is lost.
  bool finish();

  // One line on the error stream about an input, after the rows made so far.
  void say(const std::string& shown_name, const RecordProblem& problem);

 private:
  [[nodiscard]] bool data() const { return options_.format != Format::table; }
  [[nodiscard]] InputResult check_layout(const RecordReader& reader, const std::string& shown_name);
  [[nodiscard]] InputResult write(std::string_view data_name, const std::string& shown_name,
                                  const Record& record);

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  DataWriter writer_;
  std::optional<std::vector<std::string>> carried_names_;  // once the header is written
  std::size_t unread_lines_ = 0;
  bool table_written_ = false;
};

void Inputs::say(const std::string& shown_name, const RecordProblem& problem) {
  // The rows made so far go first, so that with 2>&1 the message stands
  // after the rows read before its line.
  if (data()) {
    static_cast<void>(writer_.flush());
  }
  err_ << "permittivity: " << shown_name << ':';
  if (problem.line != 0) {
    err_ << problem.line << ':';
  }
  err_ << ' ' << problem.text << '\n';
}

// The data formats have one header for the run, written with the first
// input's layout: every input must carry the same fields under it.
InputResult Inputs::check_layout(const RecordReader& reader, const std::string& shown_name) {
  if (!data()) {
    return InputResult::done;
  }
  if (!carried_names_) {
    carried_names_ = reader.carried_names();
    return writer_.header(*carried_names_) ? InputResult::done : InputResult::output_lost;
  }
  if (*carried_names_ == reader.carried_names()) {
    return InputResult::done;
  }
  std::string names;
  for (const std::string& name : reader.carried_names()) {
    names += (names.empty() ? "" : ", ") + printable_excerpt(name);
  }
  say(shown_name,
      {0, "its fields other than eps' and eps'' (" + (names.empty() ? std::string("none") : names) +
              ") are not those of the first input; read it in a run of its own"});
  return InputResult::failed;
}

InputResult Inputs::write(std::string_view data_name, const std::string& shown_name,
                          const Record& record) {
  if (data()) {
    return writer_.rows(data_name, record) ? InputResult::done : InputResult::output_lost;
  }
  // Each table says where its material comes from, with the fields that
  // name it.
  out_ << (std::exchange(table_written_, true) ? "\n" : "") << shown_name << ':' << record.line
       << ':';
  for (std::size_t i = 0; i < record.carried.size(); ++i) {
    out_ << (i == 0 ? " " : " | ") << printable_text(record.carried[i]);
  }
  out_ << '\n';
  return write_table(record.base, out_, err_, options_) ? InputResult::done
                                                        : InputResult::output_lost;
}

InputResult Inputs::read(InputFile& file, RecordReader& reader, std::string_view data_name,
                         const std::string& shown_name) {
  if (data()) {
    // Rows keep up with a slow input: what is made is written before the
    // program waits for more.
    file.before_waiting([this] { static_cast<void>(writer_.flush()); });
  }
  std::size_t unread_here = 0;
  InputResult result = InputResult::done;
  Record record;
  RecordProblem problem;
  bool layout_checked = reader.layout_known();  // by an earlier - of standard input
  for (bool reading = true; reading && result == InputResult::done;) {
    const RecordStatus status = reader.next(record, problem);
    if (!layout_checked && reader.layout_known()) {
      layout_checked = true;
      result = check_layout(reader, shown_name);
      if (result != InputResult::done) {
        break;
      }
    }
    switch (status) {
      case RecordStatus::record:
        result = write(data_name, shown_name, record);
        break;
      case RecordStatus::bad_line:
        if (++unread_here <= max_line_messages) {
          say(shown_name, problem);
        }
        break;
      case RecordStatus::input_refused:
        say(shown_name, problem);
        result = InputResult::failed;
        break;
      case RecordStatus::end:
        reading = false;
        break;
    }
  }
  file.before_waiting(nullptr);
  if (unread_here > max_line_messages) {
    say(shown_name, {0, lines_text(unread_here - max_line_messages) + " more could not be read"});
  }
  unread_lines_ += unread_here;
  return result;
}

bool Inputs::finish() {
  if (data()) {
    if (!carried_names_ && !writer_.header({})) {
      return false;
    }
    if (!writer_.flush()) {
      return false;
    }
  }
  if (unread_lines_ != 0) {
    err_ << "permittivity: " << lines_text(unread_lines_) << " could not be read\n";
  }
  return unread_lines_ == 0;
}

// Standard input, however often the command line names it: one descriptor,
// one read-ahead, one line count and one layout, so that each - reads on
// where the one before it stopped, as `cat - -` does.
struct StandardInput {
  explicit StandardInput(const Options& options) : reader(file, record_settings(options)) {}
  InputFile file{standard_input};
  RecordReader reader;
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
  Inputs inputs(options, out, err, rows);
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
      RecordReader reader(*file, record_settings(options));
      result = inputs.read(*file, reader, name, shown_name);
    } else {
      if (!standard_in) {
        standard_in.emplace(options);
      }
      result = inputs.read(standard_in->file, standard_in->reader, "-", shown_name);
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
