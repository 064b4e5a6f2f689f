// The data formats, for programs: one header row, then one row per material
// and humidity, tab-separated (what pandas, R's read.delim and spreadsheets
// read as they are) or comma-separated by RFC 4180. No field ever needs
// quotes: the header is fixed and the fields are numbers. Rows are
// buffered, not flushed one by one.
#pragma once

#include <complex>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "block_output.hpp"
#include "command_line.hpp"

namespace permittivity {

class DataWriter {
 public:
  // Writes nothing yet; `err` receives the message of a failed write.
  DataWriter(BlockOutput& out, std::ostream& err, const Options& options);

  // The header row, once, before any material.
  [[nodiscard]] bool header();
  // The rows of material number `material`, whole: eps'(0) and eps''(0),
  // then the permittivity and refractive index at each humidity.
  [[nodiscard]] bool rows(std::size_t material, std::complex<double> base);
  // Writes what is buffered; false, with a message, when that fails.
  [[nodiscard]] bool flush();

 private:
  void field(std::string_view text);
  void end_row();

  BlockOutput& out_;
  std::ostream& err_;
  const Options& options_;
  char separator_;
  std::string buffer_;
  bool row_started_ = false;
};

}  // namespace permittivity
