// The page's way into the core: a few C functions over two byte buffers, so
// that every number text, table, row and message the page shows is the
// core's own, made as the console program makes it. The page writes its
// inputs into the input buffer, calls a function, and reads the result
// buffer; the data rows of a run reach it a block at a time through the one
// function it provides, page.rows.
#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_output.hpp"
#include "data/conversion.hpp"
#include "data/material_reader.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"
#include "data/table_writer.hpp"
#include "text/humidity_list.hpp"
#include "text/number_text.hpp"

// Provided by the page: a block of whole rows, valid until the call returns.
extern "C" __attribute__((import_module("page"), import_name("rows"))) void page_rows(
    const char* data, std::size_t size);

namespace {

using permittivity::Conversion;
using permittivity::Format;
using permittivity::NumberRead;
using permittivity::NumberStatus;
using permittivity::RecordReader;
using permittivity::RecordSettings;
using permittivity::RowSettings;

std::string input;   // written by the page before each call
std::string result;  // read by the page after it

// The fields of the input buffer, which the page separates by NUL.
std::vector<std::string_view> input_fields(std::size_t count) {
  std::vector<std::string_view> fields;
  std::string_view rest = input;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t end = rest.find('\0');
    fields.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  fields.push_back(rest);
  return fields;
}

// The page's digits: -1 for the program's default, which depends on the
// format, 0 for all, or 1 to 17.
RowSettings row_settings(int digits, bool decimal_comma, Format format) {
  RowSettings settings;
  settings.digits = digits >= 0               ? digits
                    : format == Format::table ? permittivity::table_digits
                                              : permittivity::shortest_digits;
  settings.decimal_comma = decimal_comma;
  return settings;
}

// The humidities typed, as the command line's --humidity reads them; an
// empty text keeps the program's default. The complaint, if any, is
// appended to `messages`.
bool take_humidities(std::string_view text, RowSettings& settings, std::string& messages) {
  if (text.empty()) {
    return true;
  }
  permittivity::HumidityList list = permittivity::read_humidity_list(text);
  if (!list.refusal.empty()) {
    messages += list.refusal;
    return false;
  }
  settings.humidities = std::move(list.humidities);
  return true;
}

// A typed value as the dialogue reads it; the complaint, if any, in `message`.
std::optional<double> typed_value(std::string_view text, std::string_view value_name,
                                  char decimal_separator, std::string& message) {
  const NumberRead read = permittivity::read_number_text(text, decimal_separator);
  if (read.status == NumberStatus::ok) {
    return read.value;
  }
  message =
      permittivity::value_complaint(read, value_name, "its field is empty", decimal_separator);
  return std::nullopt;
}

// Reads the bytes of one input in place.
class InputBytes : public std::streambuf {
 public:
  explicit InputBytes(std::string_view bytes) {
    char* const first = const_cast<char*>(bytes.data());  // NOLINT: only read
    setg(first, first, first + bytes.size());
  }
};

class PageRows : public permittivity::BlockOutput {
 public:
  [[nodiscard]] bool write(std::string_view block, std::ostream& /*err*/) override {
    page_rows(block.data(), block.size());
    return true;
  }
};

// One run over the files the page was given, as the console program makes
// it over its file operands.
struct Run {
  Run(Format format, RowSettings rows, RecordSettings records)
      : row_settings(std::move(rows)),
        record_settings(std::move(records)),
        conversion(format, row_settings, tables, messages, sink) {}

  RowSettings row_settings;
  RecordSettings record_settings;
  std::ostringstream tables;  // unused: the page's runs write data rows
  std::ostringstream messages;
  PageRows sink;
  Conversion conversion;
  bool failed = false;
};

std::optional<Run> run;

}  // namespace

extern "C" {

// The input buffer, `size` bytes long, for the page to fill.
__attribute__((export_name("page_input"))) char* page_input(std::size_t size) {
  input.assign(size, '\0');
  return input.data();
}

__attribute__((export_name("page_result"))) const char* page_result() { return result.data(); }
__attribute__((export_name("page_result_size"))) std::size_t page_result_size() {
  return result.size();
}

// The text of `value` with `digits` (0: all), as every number is written.
__attribute__((export_name("page_number_text"))) void page_number_text(double value, int digits,
                                                                       int decimal_comma) {
  result = permittivity::NumberText(value, digits, decimal_comma != 0 ? ',' : '.').view();
}

// One material's table. Input: eps', eps'' and the humidities as typed.
// Result: the table, then what is wrong with each of the three, NUL between;
// the table is empty unless all three are right.
__attribute__((export_name("page_table"))) void page_table(int digits, int decimal_comma) {
  const std::vector<std::string_view> fields = input_fields(3);
  RowSettings settings = row_settings(digits, decimal_comma != 0, Format::table);
  std::string real_message;
  std::string loss_message;
  std::string humidity_message;
  const auto real = typed_value(fields[0], "eps'", settings.decimal_separator(), real_message);
  const auto loss = typed_value(fields[1], "eps''", settings.decimal_separator(), loss_message);
  const bool humidities_read = take_humidities(fields[2], settings, humidity_message);
  std::ostringstream table;
  std::ostringstream errors;
  if (real && loss && humidities_read) {
    static_cast<void>(permittivity::write_table({*real, *loss}, table, errors, settings));
  }
  result = table.str();
  for (const std::string* message : {&real_message, &loss_message, &humidity_message}) {
    result += '\0';
    result += *message;
  }
}

// Begins a run over files, with the command line's options: `format` 1 for
// tsv, 2 for csv; `digits` as page_table's; `decimal_comma` 0 for none, 1
// read and written, 2 read only (=in), 3 written only (=out);
// `decimal_point` for --decimal-point; `delimiter` -1 for one found in each
// file, else the character's code (32: runs of blanks); `skip` for --skip;
// `byte_order_mark` for --byte-order-mark. Input: the humidities, then the
// columns as --columns takes them (empty: found). Returns the number of
// humidities, each material's rows; or 0, and no run begins, with the
// result "humidities" or "columns", NUL, and what is wrong with it.
__attribute__((export_name("page_begin"))) std::size_t page_begin(int format, int digits,
                                                                  int decimal_comma,
                                                                  int decimal_point, int delimiter,
                                                                  int skip, int byte_order_mark) {
  const std::vector<std::string_view> fields = input_fields(2);
  const Format rows_format = format == 2 ? Format::csv : Format::tsv;
  const bool comma_read = decimal_comma == 1 || decimal_comma == 2;
  const bool comma_written = decimal_comma == 1 || decimal_comma == 3;
  RowSettings rows = row_settings(digits, comma_written, rows_format);
  rows.byte_order_mark = byte_order_mark != 0;
  result = std::string("humidities") + '\0';
  run.reset();
  if (!take_humidities(fields[0], rows, result)) {
    return 0;
  }
  RecordSettings records;
  records.decimal_comma = comma_read;
  records.decimal_point = decimal_point != 0;
  if (delimiter >= 0) {
    records.delimiter = static_cast<char>(delimiter);
  }
  records.skip = static_cast<std::size_t>(std::max(skip, 0));
  if (!fields[1].empty()) {
    if (auto wrong = permittivity::read_column_choice(fields[1], records.columns)) {
      result = std::string("columns") + '\0' + *wrong;
      return 0;
    }
  }
  const std::size_t humidity_count = rows.humidities.size();
  run.emplace(rows_format, std::move(rows), std::move(records));
  return humidity_count;
}

// Reads one file of the run. Input: its name, NUL, its bytes.
__attribute__((export_name("page_read"))) void page_read() {
  const std::size_t end = input.find('\0');
  const std::string name = input.substr(0, end);
  InputBytes bytes(std::string_view(input).substr(end + 1));
  std::istream in(&bytes);
  RecordReader reader(in, run->record_settings);
  if (run->conversion.read(reader, name, permittivity::printable_text(name)) !=
      permittivity::InputResult::done) {
    run->failed = true;
  }
}

// Ends the run: the last rows, then the result holds its messages, a line
// each, as the program writes them on its error stream. Returns whether
// every line of every file was read.
__attribute__((export_name("page_finish"))) int page_finish() {
  const bool all_read = run->conversion.finish() && !run->failed;
  result = run->messages.str();
  run.reset();
  return all_read ? 1 : 0;
}

}  // extern "C"
