// The data formats, for programs: one header row, then one row per material
// and humidity, tab-separated (what pandas, R's read.delim and spreadsheets
// read as they are) or comma-separated by RFC 4180, with ; where numbers
// have decimal commas. The column names are identifiers that every reader
// keeps as they are; a text field is quoted where it holds the separator or
// a quote. Rows are buffered, and written a block of whole materials at a
// time.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_output.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"
#include "text/number_text.hpp"

namespace permittivity {

enum class DataFormat {
  tsv,  // tab-separated
  csv,  // comma-separated, or ;-separated where numbers have decimal commas
};

class DataWriter {
 public:
  // Writes nothing yet; `err` receives the message of a failed write.
  DataWriter(BlockOutput& out, std::ostream& err, DataFormat format, const RowSettings& settings);

  // The header row, once, before any material: file, line, the names of
  // the carried fields, then the program's own columns.
  [[nodiscard]] bool header(const std::vector<std::string>& carried_names);
  // The rows of one material of the input named `file`, whole: where it was
  // read, its carried fields, eps' and eps'' at 0 %, then at each humidity
  // the permittivity, its loss tangent and the refractive index.
  [[nodiscard]] bool rows(std::string_view file, const Record& record);
  // Writes what is buffered; false, with a message, when that or an earlier
  // write failed.
  [[nodiscard]] bool flush();

 private:
  void separate();
  void text_field(std::string_view text);
  void number_field(double value, int digits);
  void end_row();
  [[nodiscard]] std::size_t piece_end(std::size_t start) const;

  BlockOutput& out_;
  std::ostream& err_;
  const RowSettings& settings_;
  char separator_;
  char decimal_separator_;
  std::string quoted_when_;  // the characters of a text field that quotes must hold
  std::string buffer_;
  // Where the buffer's rows and materials end, for an output that takes it
  // in pieces; kept only then.
  std::size_t largest_piece_;
  std::vector<std::size_t> row_ends_;
  std::vector<std::size_t> material_ends_;
  std::string prefix_;                      // of the rows of one material
  std::vector<NumberText> humidity_texts_;  // of every row, made once
  bool row_started_ = false;
  bool lost_ = false;
};

}  // namespace permittivity
