// Feeds each input to the reader of materials and the data writer, as
// --format=tsv or csv reads a file, and checks the rows: one header, then 11
// rows of 8 non-empty fields for every material read, numbered from 1, and
// at most one line on the error stream, for the value that ended the input.
// The first byte chooses the format and the digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "data_writer.hpp"
#include "material_reader.hpp"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Every field is a number that reads back as a finite double, but for the
// correctly rounded decimal of fewer than 17 digits of a double next to the
// largest, which can lie above it (1.797693134862316e+308 at 16 digits).
bool is_written_number(const std::string& field, int digits) {
  char* end = nullptr;
  const double value = std::strtod(field.c_str(), &end);
  if (field.empty() || end != field.c_str() + field.size()) {
    return false;
  }
  const bool rounded_past_the_largest =
      digits >= 1 && digits < 17 && std::isinf(value) && field.find('e') != std::string::npos;
  return std::isfinite(value) || rounded_past_the_largest;
}

void check_rows(const std::string& out, char separator, int digits, std::size_t materials) {
  std::istringstream lines(out);
  std::string line;
  require(std::getline(lines, line) && line.find("material") == 0);
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    std::size_t count = 0;
    while (std::getline(fields, field, separator)) {
      require(is_written_number(field, digits));
      if (count == 0) {
        require(field == std::to_string((rows / 11) + 1));
      }
      ++count;
    }
    require(count == 8);
    ++rows;
  }
  require(rows == 11 * materials);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  permittivity::Options options;
  options.format = (data[0] & 1U) != 0 ? permittivity::Format::csv : permittivity::Format::tsv;
  options.digits = (data[0] >> 1U) % (permittivity::max_digits + 1);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::ostringstream out;
  std::ostringstream err;
  permittivity::MaterialReader reader(in, std::string("fuzz.txt"));
  permittivity::StreamOutput rows(out);
  permittivity::DataWriter writer(rows, err, options);
  require(writer.header());
  std::size_t materials = 0;
  for (;;) {
    const permittivity::Material material = reader.next(err);
    if (material.status != permittivity::MaterialStatus::read) {
      const std::string message = err.str();
      require(material.status == permittivity::MaterialStatus::end
                  ? message.empty()
                  : message.rfind("permittivity: fuzz.txt:", 0) == 0 &&
                        message.find('\n') == message.size() - 1);
      break;
    }
    require(writer.rows(++materials, material.base));
  }
  require(writer.flush());
  check_rows(out.str(), options.format == permittivity::Format::csv ? ',' : '\t', options.digits,
             materials);
  return 0;
}
