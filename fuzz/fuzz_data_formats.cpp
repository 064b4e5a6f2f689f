// Feeds each input to the reader of measurement files and the data writer,
// as --format=tsv or csv reads a file, and checks the rows and messages:
// one header, then 11 rows for every material read, each with as many
// fields as the header, every number reading back as a double; lines in
// order; every problem one line at a line of the input, or the whole input.
// The first byte chooses the format, the decimal comma, the delimiter and
// the columns; the second the digits.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_writer.hpp"
#include "data/record_reader.hpp"
#include "written_fields.hpp"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A number as written: what strtod reads whole, with the decimal separator
// asked for; nan and inf only as the loss tangent has them.
bool is_written_number(std::string field, char decimal_separator) {
  if (field.empty() || field.find(decimal_separator == ',' ? '.' : ',') != std::string::npos) {
    return false;
  }
  std::replace(field.begin(), field.end(), ',', '.');
  char* end = nullptr;
  static_cast<void>(std::strtod(field.c_str(), &end));
  return end == field.c_str() + field.size();
}

void check_rows(const std::string& out, char separator, char decimal_separator,
                std::size_t materials) {
  std::istringstream lines(out);
  std::string line;
  require(static_cast<bool>(std::getline(lines, line)));
  const auto header = written_fields(line, separator);
  require(header.has_value());
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    const auto row = written_fields(line, separator);
    require(row && row->size() == header->size());
    const std::vector<std::string>& fields = *row;
    for (std::size_t i = fields.size() - 8; i < fields.size(); ++i) {
      require(is_written_number(fields[i], decimal_separator));
    }
    ++rows;
  }
  require(rows == 11 * materials);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return -1;
  }
  const unsigned choice = data[0];
  const auto format =
      (choice & 1U) != 0 ? permittivity::DataFormat::csv : permittivity::DataFormat::tsv;
  permittivity::RowSettings rows;
  permittivity::RecordSettings records;
  rows.decimal_comma = records.decimal_comma = (choice & 2U) != 0;
  constexpr std::array<char, 5> delimiters{'\0', '\t', ';', ',', permittivity::blank_runs};
  const char delimiter = delimiters[(choice >> 2U) % delimiters.size()];
  if (delimiter != '\0') {
    records.delimiter = delimiter;
  }
  const std::array<std::vector<std::string>, 5> column_choices{
      {{}, {"1", "2"}, {"3", "2"}, {"eps'", "e''"}, {"1", "-tan:2"}}};
  records.columns = column_choices[(choice >> 5U) % column_choices.size()];
  rows.digits = data[1] % (permittivity::max_digits + 1);

  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
  permittivity::RecordReader reader(in, records);
  std::ostringstream out;
  std::ostringstream err;
  permittivity::StreamOutput stream(out);
  permittivity::DataWriter writer(stream, err, format, rows);
  bool header_written = false;
  std::size_t materials = 0;
  std::size_t last_line = 0;
  for (;;) {
    permittivity::Record record;
    permittivity::RecordProblem problem;
    const permittivity::RecordStatus status = reader.next(record, problem);
    if (reader.layout_known() && !header_written) {
      require(writer.header(reader.carried_names()));
      header_written = true;
    }
    if (status == permittivity::RecordStatus::end) {
      break;
    }
    if (status == permittivity::RecordStatus::record) {
      require(record.line > last_line && reader.layout_known());
      require(record.carried.size() == reader.carried_names().size());
      last_line = record.line;
      require(writer.rows("fuzz.txt", record));
      ++materials;
      continue;
    }
    require(!problem.text.empty() && problem.text.find('\n') == std::string::npos);
    if (status == permittivity::RecordStatus::input_refused) {
      break;
    }
    require(problem.line > last_line);
    last_line = problem.line;
  }
  if (!header_written) {
    require(writer.header({}));
  }
  require(writer.flush() && err.str().empty());
  check_rows(out.str(),
             format == permittivity::DataFormat::tsv ? '\t'
             : rows.decimal_comma                    ? ';'
                                                     : ',',
             rows.decimal_separator(), materials);
  return 0;
}
