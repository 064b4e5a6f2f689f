// The materials of a measurement file: one a line, as instruments,
// spreadsheets and colleagues write them. The fields of a line are
// separated by a tab, ;, a comma or runs of blanks, found on the first line
// or given; RFC 4180's quotes hold a separator or a quote. A first line
// without a number is a header: its names say which fields are eps' and
// eps'' (or a loss tangent, where eps'' = eps' * tan d), by one table of
// the names people write; a header that does not say so is refused, never
// guessed. Without a header, eps' and eps'' are the two fields of a line of
// two, or its only two numbers. Every other field is carried with the
// material. Values are never paired across lines or by their place among
// other numbers.
#pragma once

#include <complex>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace permittivity {

// What separates the fields of a record: runs of blanks, or one character.
inline constexpr char blank_runs = ' ';

// The characters that start a comment line unless the settings say others.
inline constexpr std::string_view default_comment_marks = "#!";

struct RecordSettings {
  std::optional<char> delimiter;  // blank_runs, or one character; none: found
  // 2,5 and 1.234,5 are numbers: a comma separates fields only where they
  // are quoted ("2,5").
  bool decimal_comma = false;
  // Said to be full stops: 1.250 is 1.25 even between ;, where it could be
  // 1250 in thousands.
  bool decimal_point = false;
  // eps' and the loss, each by number from 1 or by the header's name; the
  // second may be marked "tan:" for a loss tangent and "-" for negated, as
  // read_column_choice reads them. None: found.
  std::vector<std::string> columns;
  std::size_t skip = 0;  // lines at the start of every input that are no part of it
  std::string comment_marks{default_comment_marks};  // a line that starts with one is skipped
};

// Reads --columns=A,B into `columns` as RecordSettings holds them; returns
// what is wrong with it, or nothing.
[[nodiscard]] std::optional<std::string> read_column_choice(std::string_view text,
                                                            std::vector<std::string>& columns);

// Reads --delimiter=C into `delimiter`: one character, or tab and space by
// name; returns what is wrong with it, or nothing.
[[nodiscard]] std::optional<std::string> read_delimiter(std::string_view text,
                                                        std::optional<char>& delimiter);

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

  // After input_refused, the input has ended: a reader of standard input
  // named twice does not read on in the middle of what it refused.
  [[nodiscard]] RecordStatus next(Record& record, RecordProblem& problem);

  // Whether the fields of eps' and eps'' are known, and then the names of the
  // carried fields: the header's, or field1, field2, ... by their place;
  // unique without regard to case.
  [[nodiscard]] bool layout_known() const { return settled_; }
  [[nodiscard]] const std::vector<std::string>& carried_names() const { return carried_names_; }

  // For a record whose eps'' is below 0: what it is and how to negate its
  // field, for a warning.
  [[nodiscard]] std::string negative_loss_warning(const Record& record) const;

 private:
  enum class LineStatus { line, too_long, end, failed };
  struct EpsFields {
    std::size_t real;
    std::size_t loss;
    bool tangent = false;  // the loss field is tan d: eps'' = eps' * tan d
    bool negated = false;
  };

  [[nodiscard]] LineStatus next_line(std::string& line, RecordProblem& problem);
  [[nodiscard]] std::optional<RecordStatus> line_outcome(std::string& line,
                                                         std::vector<std::string>& fields,
                                                         Record& record, RecordProblem& problem);
  [[nodiscard]] bool is_comment(const std::string& line);
  [[nodiscard]] std::optional<RecordStatus> start_of_input(std::string& line,
                                                           RecordProblem& problem);
  [[nodiscard]] bool take_delimiter(const std::string& line, RecordProblem& problem);
  [[nodiscard]] std::optional<RecordStatus> laid_out(std::vector<std::string>& fields,
                                                     bool quote_inside, RecordProblem& problem);
  [[nodiscard]] RecordStatus take_header(const std::vector<std::string>& fields,
                                         RecordProblem& problem);
  [[nodiscard]] RecordStatus take_columns(RecordProblem& problem);
  [[nodiscard]] std::optional<std::size_t> column_field(std::string_view column,
                                                        std::string& wrong);
  [[nodiscard]] RecordStatus choose_by_numbers(const std::vector<std::string>& fields,
                                               RecordProblem& problem);
  [[nodiscard]] std::string layout_below();
  [[nodiscard]] RecordStatus material(std::vector<std::string>& fields, Record& record,
                                      RecordProblem& problem);
  [[nodiscard]] std::optional<RecordStatus> value(const std::string& text, std::string_view name,
                                                  double& value, RecordProblem& problem) const;
  [[nodiscard]] RecordStatus ended(RecordProblem& problem);
  void settle(EpsFields fields);
  void unsettle();

  std::istream& in_;
  RecordSettings settings_;
  std::size_t line_ = 0;             // of the line last read
  bool at_start_ = true;             // no byte read yet
  bool refused_ = false;             // nothing more is read
  std::optional<char> delimiter_;    // once the first line is read
  std::size_t field_count_ = 0;      // of every line, after the first
  bool trailing_separator_ = false;  // the first line ends with an empty field, which is none
  std::vector<std::string> header_;  // none where the first line is data
  bool after_header_ = false;        // no line read since the header: a units row may follow
  std::optional<EpsFields> eps_fields_;
  bool settled_ = false;  // by a header, --columns, or a material read
  std::size_t materials_ = 0;
  std::size_t comments_after_header_ = 0;
  char comment_mark_ = '#';  // of the first of them
  std::vector<std::string> carried_names_;
};

}  // namespace permittivity
