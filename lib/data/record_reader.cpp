#include "data/record_reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "data/material_reader.hpp"
#include "text/number_text.hpp"

namespace permittivity {
namespace {

// Longer lines are no measurement; reading stops there, so that a file
// without line ends cannot exhaust memory.
constexpr std::size_t max_line_length = std::size_t{64} * 1024;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Blank, empty, or a comment from its first character.
bool is_skipped(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\v\f");
  return first == std::string_view::npos || line[first] == '#';
}

enum class SplitResult { ok, open_quote, text_after_quote };

// The fields of one line. A field that starts with " is quoted as RFC 4180
// quotes it ("" for one "); blanks around a field are not part of it; an
// unquoted field that starts with # and the rest of the line are a comment.
class FieldSplitter {
 public:
  FieldSplitter(std::string_view line, char delimiter)
      : line_(line), delimiter_(delimiter), runs_(delimiter == blank_runs) {}

  SplitResult split(std::vector<std::string>& fields) {
    fields.clear();
    if (runs_) {
      skip_blanks();
    }
    while (!at_end()) {
      skip_padding();
      if (!at_end() && line_[pos_] == '#') {
        break;
      }
      std::string field;
      const SplitResult result = !at_end() && line_[pos_] == '"' ? quoted(field) : plain(field);
      if (result != SplitResult::ok) {
        return result;
      }
      fields.push_back(std::move(field));
      if (at_end()) {
        break;
      }
      ++pos_;  // the separator
      if (runs_) {
        skip_blanks();
      } else if (at_end()) {
        fields.emplace_back();  // after a last separator, an empty field
      }
    }
    return SplitResult::ok;
  }

 private:
  [[nodiscard]] bool at_end() const { return pos_ == line_.size(); }
  [[nodiscard]] bool at_separator() const {
    return runs_ ? is_blank(line_[pos_]) : line_[pos_] == delimiter_;
  }
  void skip_blanks() {
    while (!at_end() && is_blank(line_[pos_])) {
      ++pos_;
    }
  }
  void skip_padding() {
    while (!at_end() && is_blank(line_[pos_]) && !at_separator()) {
      ++pos_;
    }
  }

  SplitResult quoted(std::string& field) {
    for (++pos_;; ++pos_) {
      if (at_end()) {
        return SplitResult::open_quote;
      }
      const bool doubled = line_[pos_] == '"' && pos_ + 1 < line_.size() && line_[pos_ + 1] == '"';
      if (line_[pos_] == '"' && !doubled) {
        break;
      }
      pos_ += doubled ? 1 : 0;
      field.push_back(line_[pos_]);
    }
    ++pos_;  // the closing quote
    skip_padding();
    return at_end() || at_separator() ? SplitResult::ok : SplitResult::text_after_quote;
  }

  SplitResult plain(std::string& field) {
    const std::size_t start = pos_;
    while (!at_end() && !at_separator()) {
      ++pos_;
    }
    std::size_t end = pos_;
    while (end > start && is_blank(line_[end - 1])) {
      --end;
    }
    field.assign(line_.substr(start, end - start));
    return SplitResult::ok;
  }

  std::string_view line_;
  char delimiter_;
  bool runs_;
  std::size_t pos_ = 0;
};

SplitResult split_fields(std::string_view line, char delimiter, std::vector<std::string>& fields) {
  return FieldSplitter(line, delimiter).split(fields);
}

// Either decimal separator makes a number here: one with the other is
// refused with a message that says so, not taken for a name.
bool is_number(const std::string& field) {
  return read_number_text(field, '.').status == NumberStatus::ok ||
         read_number_text(field, ',').status == NumberStatus::ok;
}

// The separator of a line, as its first line shows it.
char found_delimiter(std::string_view line, bool decimal_comma) {
  if (line.find('\t') != std::string_view::npos) {
    return '\t';
  }
  if (line.find(';') != std::string_view::npos) {
    return ';';
  }
  if (!decimal_comma && line.find(',') != std::string_view::npos) {
    return ',';
  }
  return blank_runs;
}

// A header's name as it is matched: ASCII letters in lower case, no blanks.
std::string matched_name(std::string_view name) {
  std::string matched;
  for (const char c : name) {
    if (!is_blank(c)) {
      matched.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  return matched;
}

// The names by which a header shows eps' and eps'', the first pair found
// first: the program's own output reads back.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> eps_names{{
    {"eps1_0", "eps2_0"},
    {"eps'", "eps''"},
    {"eps1", "eps2"},
    {"e'", "e''"},
}};

// The names of the program's own columns, which a carried field cannot take.
constexpr std::array<std::string_view, 10> own_names{"file", "line", "eps1_0",    "eps2_0", "rh",
                                                     "eps1", "eps2", "tan_delta", "n",      "k"};

std::optional<std::size_t> find_name(const std::vector<std::string>& header,
                                     std::string_view name) {
  const std::string wanted = matched_name(name);
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (matched_name(header[i]) == wanted) {
      return i;
    }
  }
  return std::nullopt;
}

std::string count_text(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

}  // namespace

RecordReader::RecordReader(std::istream& in, RecordSettings settings)
    : in_(in), settings_(std::move(settings)), delimiter_(settings_.delimiter) {}

RecordReader::LineStatus RecordReader::next_line(std::string& line, RecordProblem& problem) {
  using traits = std::istream::traits_type;
  std::streambuf& source = *in_.rdbuf();
  line.clear();
  // A stream whose reading failed is bad, with the reason in errno.
  const auto read_failed = [this, &problem] {
    if (in_.bad()) {
      problem = {0, std::generic_category().message(errno)};
    }
    return in_.bad();
  };
  int byte = source.sgetc();
  if (byte == traits::eof()) {
    return read_failed() ? LineStatus::failed : LineStatus::end;
  }
  ++line_;
  bool too_long = false;
  while (byte != traits::eof() && byte != '\n' && byte != '\r') {
    if (line.size() < max_line_length) {
      line.push_back(traits::to_char_type(byte));
    } else {
      too_long = true;
    }
    byte = source.snextc();
  }
  // LF, CR LF and an old Mac's CR alone each end a line. The LF is taken
  // without a look beyond it, which could wait for the next line of a slow
  // input before this line's material is written.
  if (byte == '\r') {
    source.sbumpc();
    byte = source.sgetc();
  }
  if (byte == '\n') {
    source.sbumpc();
  } else if (byte == traits::eof() && read_failed()) {
    return LineStatus::failed;
  }
  if (std::exchange(at_start_, false)) {
    // A byte-order mark counts only as the very first bytes: UTF-8's is
    // skipped (Notepad writes one), UTF-16's tells text this cannot read.
    constexpr std::string_view utf8_mark = "\xef\xbb\xbf";
    const std::string_view start(line);
    if (start.substr(0, 2) == "\xff\xfe" || start.substr(0, 2) == "\xfe\xff") {
      problem = {0, utf16_complaint(start[0] == '\xff')};
      return LineStatus::failed;
    }
    if (start.substr(0, utf8_mark.size()) == utf8_mark) {
      line.erase(0, utf8_mark.size());
    }
  }
  if (too_long) {
    problem = {line_, "the line is longer than " + std::to_string(max_line_length) + " characters"};
    return LineStatus::too_long;
  }
  return LineStatus::line;
}

RecordStatus RecordReader::next(Record& record, RecordProblem& problem) {
  std::string line;
  std::vector<std::string> fields;
  for (;;) {
    switch (next_line(line, problem)) {
      case LineStatus::end:
        return RecordStatus::end;
      case LineStatus::failed:
        return RecordStatus::input_refused;
      case LineStatus::too_long:
        return RecordStatus::bad_line;
      case LineStatus::line:
        break;
    }
    if (is_skipped(line)) {
      continue;
    }
    if (!delimiter_ && !take_delimiter(line, problem)) {
      return RecordStatus::input_refused;
    }
    const SplitResult split = split_fields(line, *delimiter_, fields);
    if (split != SplitResult::ok) {
      problem = {line_, split == SplitResult::open_quote
                            ? "a quoted field has no closing quote"
                            : "a quoted field goes on after its closing quote"};
      return RecordStatus::bad_line;
    }
    if (fields.empty()) {
      continue;
    }
    const std::optional<RecordStatus> layout = laid_out(fields, problem);
    if (!layout) {
      continue;
    }
    return *layout == RecordStatus::record ? material(fields, record, problem) : *layout;
  }
}

// The separator, as the first line shows it; false where that line could be
// read more than one way.
bool RecordReader::take_delimiter(const std::string& line, RecordProblem& problem) {
  delimiter_ = found_delimiter(line, settings_.decimal_comma);
  std::vector<std::string> words;
  if (*delimiter_ == ',' && split_fields(line, blank_runs, words) == SplitResult::ok &&
      words.size() >= 2 && std::all_of(words.begin(), words.end(), has_decimal_comma)) {
    problem = {line_, "\"" + printable_excerpt(line) +
                          "\" may be numbers with decimal commas between blanks, or fields "
                          "between commas; say which with --decimal-comma or --delimiter=,"};
    return false;
  }
  return true;
}

// The fields of eps' and eps'', from the first lines; nothing for the header.
std::optional<RecordStatus> RecordReader::laid_out(const std::vector<std::string>& fields,
                                                   RecordProblem& problem) {
  if (field_count_ == 0) {
    const RecordStatus first = first_record(fields, problem);
    if (first != RecordStatus::record) {
      return first;
    }
    if (!header_.empty()) {
      return std::nullopt;
    }
  } else if (fields.size() != field_count_) {
    problem = {line_, count_text(fields.size(), "field", "fields") + ", but the first line has " +
                          std::to_string(field_count_)};
    return RecordStatus::bad_line;
  }
  return eps_fields_ ? RecordStatus::record : choose_by_numbers(fields, problem);
}

// The first line's fields: a header when none of them is a number.
RecordStatus RecordReader::first_record(const std::vector<std::string>& fields,
                                        RecordProblem& problem) {
  field_count_ = fields.size();
  if (std::none_of(fields.begin(), fields.end(),
                   [](const std::string& field) { return is_number(field); })) {
    header_ = fields;
  }
  return take_columns(problem);
}

RecordStatus RecordReader::take_columns(RecordProblem& problem) {
  if (settings_.columns.empty()) {
    for (const auto& [real_name, loss_name] : eps_names) {
      const auto real = find_name(header_, real_name);
      const auto loss = find_name(header_, loss_name);
      if (real && loss) {
        eps_fields_ = EpsFields{*real, *loss};
        name_carried();
        break;
      }
    }
    return RecordStatus::record;
  }
  std::array<std::size_t, 2> chosen{};
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const std::string& column = settings_.columns[i];
    if (column.find_first_not_of("0123456789") == std::string::npos) {
      chosen[i] = std::stoul(column) - 1;
      if (chosen[i] >= field_count_) {
        problem = {line_, "--columns: field " + column + ", but the line has " +
                              count_text(field_count_, "field", "fields")};
        return RecordStatus::input_refused;
      }
    } else if (const auto found = find_name(header_, column)) {
      chosen[i] = *found;
    } else {
      problem = {line_,
                 "--columns: " +
                     (!header_.empty()
                          ? "no field named \"" + printable_excerpt(column) + "\" in the header"
                          : "\"" + printable_excerpt(column) +
                                "\" is a name, but the first line is no header")};
      return RecordStatus::input_refused;
    }
  }
  eps_fields_ = EpsFields{chosen[0], chosen[1]};
  name_carried();
  return RecordStatus::record;
}

// Without a choice, the first data line must be two fields, or hold exactly
// two numbers.
RecordStatus RecordReader::choose_by_numbers(const std::vector<std::string>& fields,
                                             RecordProblem& problem) {
  if (fields.size() == 2) {  // nothing else: eps' and eps'', numbers or not
    eps_fields_ = EpsFields{0, 1};
    name_carried();
    return RecordStatus::record;
  }
  std::vector<std::size_t> numbers;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (is_number(fields[i])) {
      numbers.push_back(i);
    }
  }
  if (numbers.size() == 2) {
    eps_fields_ = EpsFields{numbers[0], numbers[1]};
    name_carried();
    return RecordStatus::record;
  }
  if (numbers.size() < 2) {
    problem = {line_, numbers.empty() ? "no number in the line; expected eps' and eps''"
                                      : "1 number in the line; expected eps' and eps''"};
    return RecordStatus::bad_line;
  }
  problem = {line_, std::to_string(numbers.size()) +
                        " numbers in the line; say which are eps' and eps'' with --columns, "
                        "such as --columns=" +
                        std::to_string(numbers[numbers.size() - 2] + 1) + ',' +
                        std::to_string(numbers.back() + 1)};
  if (*delimiter_ == ',' && !settings_.delimiter) {
    problem.text +=
        "; the fields are taken as separated by commas: for numbers such as 2,5, separate "
        "them by ; or tabs and give --decimal-comma";
  }
  return RecordStatus::input_refused;
}

void RecordReader::name_carried() {
  std::vector<std::string> taken(own_names.begin(), own_names.end());
  for (std::size_t i = 0; i < field_count_; ++i) {
    if (i == eps_fields_->real || i == eps_fields_->loss) {
      continue;
    }
    std::string name = header_.empty() ? std::string() : header_[i];
    if (name.empty()) {
      name = "field" + std::to_string(i + 1);
    }
    while (std::find(taken.begin(), taken.end(), name) != taken.end()) {
      name.insert(0, "input_");
    }
    taken.push_back(name);
    carried_names_.push_back(std::move(name));
  }
}

RecordStatus RecordReader::material(std::vector<std::string>& fields, Record& record,
                                    RecordProblem& problem) const {
  const char separator = settings_.decimal_comma ? ',' : '.';
  const NumberRead real = read_number_text(fields[eps_fields_->real], separator);
  const NumberRead loss = read_number_text(fields[eps_fields_->loss], separator);
  for (const auto& [read, name] : {std::pair<const NumberRead&, std::string_view>{real, "eps'"},
                                   std::pair<const NumberRead&, std::string_view>{loss, "eps''"}}) {
    if (read.status != NumberStatus::ok) {
      problem = {line_, value_complaint(read, name, "the field is empty", separator)};
      const bool not_a_number = read.status == NumberStatus::not_a_number;
      if (not_a_number && separator == '.' && has_decimal_comma(read.typed)) {
        problem.text += "; for numbers such as 2,5, give --decimal-comma";
      } else if (not_a_number && separator == ',' && is_number(read.typed)) {
        problem.text += "; with --decimal-comma, numbers are written 2,5";
      }
      return RecordStatus::bad_line;
    }
  }
  record.line = line_;
  record.base = {real.value, loss.value};
  record.carried.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != eps_fields_->real && i != eps_fields_->loss) {
      record.carried.push_back(std::move(fields[i]));
    }
  }
  return RecordStatus::record;
}

}  // namespace permittivity
