// The materials of a measurement file: one a line, as instruments,
// spreadsheets and colleagues write them. The fields of a line are
// separated by a tab, ;, a comma or runs of blanks, found on the first line
// or given; with , and ; they follow RFC 4180's quotes. A first line
// without a number is a header that names the fields. Two fields are eps'
// and eps'' (given, named in the header, or the only two numbers of the
// first line); every other field is carried with the material. Values are
// never paired across lines or by their place among other numbers.
#pragma once

#include <complex>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace permittivity {

// What separates the fields of a record: runs of blanks, or one character.
inline constexpr char blank_runs = ' ';

struct RecordSettings {
  std::optional<char> delimiter;     // blank_runs, or one character; none: found
  bool decimal_comma = false;        // 2,5 is a number, and a comma never separates
  std::vector<std::string> columns;  // eps' and eps'' by number from 1 or name; none: found
};

struct Record {
  std::size_t line = 0;
  std::complex<double> base;         // eps' + i eps''
  std::vector<std::string> carried;  // the other fields, in input order
};

enum class RecordStatus {
  record,         // a material
  bad_line,       // this line is skipped; the next may be read
  input_refused,  // nothing more of this input can be read
  end,
};

// What is wrong, for a message: at `line`, or with the whole input at 0.
struct RecordProblem {
  std::size_t line = 0;
  std::string text;
};

class RecordReader {
 public:
  RecordReader(std::istream& in, RecordSettings settings);

  [[nodiscard]] RecordStatus next(Record& record, RecordProblem& problem);

  // Whether the fields of eps' and eps'' are known, and then the names of the
  // carried fields: the header's, or field1, field2, ... by their place.
  [[nodiscard]] bool layout_known() const { return eps_fields_.has_value(); }
  [[nodiscard]] const std::vector<std::string>& carried_names() const { return carried_names_; }

 private:
  enum class LineStatus { line, too_long, end, failed };
  struct EpsFields {
    std::size_t real;
    std::size_t loss;
  };

  [[nodiscard]] LineStatus next_line(std::string& line, RecordProblem& problem);
  [[nodiscard]] bool take_delimiter(const std::string& line, RecordProblem& problem);
  [[nodiscard]] std::optional<RecordStatus> laid_out(const std::vector<std::string>& fields,
                                                     RecordProblem& problem);
  [[nodiscard]] RecordStatus first_record(const std::vector<std::string>& fields,
                                          RecordProblem& problem);
  [[nodiscard]] RecordStatus take_columns(RecordProblem& problem);
  [[nodiscard]] RecordStatus choose_by_numbers(const std::vector<std::string>& fields,
                                               RecordProblem& problem);
  [[nodiscard]] RecordStatus material(std::vector<std::string>& fields, Record& record,
                                      RecordProblem& problem) const;
  void name_carried();

  std::istream& in_;
  RecordSettings settings_;
  std::size_t line_ = 0;             // of the line last read
  bool at_start_ = true;             // no byte read yet
  std::optional<char> delimiter_;    // once the first line is read
  std::size_t field_count_ = 0;      // of every line, after the first
  std::vector<std::string> header_;  // none where the first line is data
  std::optional<EpsFields> eps_fields_;
  std::vector<std::string> carried_names_;
};

}  // namespace permittivity
