#include "data/conversion.hpp"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/table_writer.hpp"
#include "physics/rounded_once.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

// Past this many messages about the lines of one input, or of the whole
// run, the rest are counted, not shown: a file of another layout says so in
// a screenful, and fifty of them in a few.
constexpr std::size_t max_line_messages = 20;
constexpr std::size_t max_run_line_messages = 100;

std::string lines_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

}  // namespace

Conversion::Conversion(Format format, const RowSettings& settings, std::ostream& out,
                       std::ostream& err, BlockOutput& rows)
    : format_(format),
      settings_(settings),
      out_(out),
      err_(err),
      writer_(rows, err, format == Format::csv ? DataFormat::csv : DataFormat::tsv, settings) {}

void Conversion::write_rows_made() {
  if (data()) {
    static_cast<void>(writer_.flush());
  }
}

void Conversion::say(const std::string& shown_name, const RecordProblem& problem) {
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
InputResult Conversion::check_layout(const RecordReader& reader, const std::string& shown_name) {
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

InputResult Conversion::write(std::string_view data_name, const std::string& shown_name,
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
  return write_table(record.base, out_, err_, settings_) ? InputResult::done
                                                         : InputResult::output_lost;
}

InputResult Conversion::read(RecordReader& reader, std::string_view data_name,
                             const std::string& shown_name) {
  std::size_t unread_here = 0;
  std::size_t shown_here = 0;
  bool negative_loss_said = false;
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
        // A gain medium is physics, and a loss written with the other sign
        // a slip: the first of an input is named, all are counted.
        if (record.base.imag() < 0) {
          ++negative_losses_;
          if (!std::exchange(negative_loss_said, true)) {
            say(shown_name, {record.line, reader.negative_loss_warning(record)});
          }
        }
        result = write(data_name, shown_name, record);
        break;
      case RecordStatus::bad_line:
        ++unread_here;
        if (shown_here < max_line_messages && shown_line_messages_ < max_run_line_messages) {
          ++shown_here;
          ++shown_line_messages_;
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
  if (unread_here > shown_here) {
    say(shown_name, {0, lines_text(unread_here - shown_here) +
                            (shown_here == 0 ? " could not be read" : " more could not be read")});
  }
  unread_lines_ += unread_here;
  return result;
}

bool Conversion::finish() {
  if (data()) {
    if (!carried_names_ && !writer_.header({})) {
      return false;
    }
    if (!writer_.flush()) {
      return false;
    }
  }
  if (negative_losses_ != 0) {
    err_ << "permittivity: " << lines_text(negative_losses_)
         << " had eps'' below 0, taken as it was\n";
  }
  if (unread_lines_ != 0) {
    err_ << "permittivity: " << lines_text(unread_lines_) << " could not be read\n";
  }
  return unread_lines_ == 0;
}

}  // namespace permittivity
