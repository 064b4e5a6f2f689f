// A run over measurement files, as the console program makes it and every
// front end shows it: each input's materials as tables or as data rows, and
// what could not be read as messages of one line each, at most 20 about the
// lines of one input and 100 in the run, and then their count; eps'' below
// 0 is taken as it is, with a warning for the first line of each input.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_output.hpp"
#include "data/data_writer.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"

namespace permittivity {

enum class Format {
  table,  // the dialogue's table, for a person at a console
  tsv,    // data for programs: one header row, tab-separated
  csv,    // the same, comma-separated (RFC 4180)
};

enum class InputResult {
  done,
  failed,       // said on the error stream; the next input may be read
  output_lost,  // said on the error stream; the run ends
};

// One run over its inputs: where the rows go, the carried fields of the
// data formats' header, and the lines that could not be read.
class Conversion {
 public:
  // Tables go to `out`, data rows to `rows`, messages to `err`.
  Conversion(Format format, const RowSettings& settings, std::ostream& out, std::ostream& err,
             BlockOutput& rows);

  // The materials of one input, a line each; `data_name` names the input in
  // the rows, `shown_name` in messages and tables.
  [[nodiscard]] InputResult read(RecordReader& reader, std::string_view data_name,
                                 const std::string& shown_name);

  // Writes the rows made so far: for an input that is about to wait, so that
  // the rows keep up with it. A failed write is said when the rows go on.
  void write_rows_made();

  // Ends the rows: the header if no input had any, what is buffered, and the
  // counts of the lines with eps'' below 0 and of those that could not be
  // read. False when the second is not 0 or the output is lost.
  [[nodiscard]] bool finish();

  // One line on the error stream about an input, after the rows made so far.
  void say(const std::string& shown_name, const RecordProblem& problem);

 private:
  [[nodiscard]] bool data() const { return format_ != Format::table; }
  [[nodiscard]] InputResult check_layout(const RecordReader& reader, const std::string& shown_name);
  [[nodiscard]] InputResult write(std::string_view data_name, const std::string& shown_name,
                                  const Record& record);

  Format format_;
  const RowSettings& settings_;
  std::ostream& out_;
  std::ostream& err_;
  DataWriter writer_;
  std::optional<std::vector<std::string>> carried_names_;  // once the header is written
  std::size_t unread_lines_ = 0;
  std::size_t shown_line_messages_ = 0;
  std::size_t negative_losses_ = 0;
  bool table_written_ = false;
};

}  // namespace permittivity
