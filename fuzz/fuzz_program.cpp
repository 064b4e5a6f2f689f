// libFuzzer over a whole run: the input, split at NUL bytes, is the contents
// of up to four files, read as FILE operands (with a missing one where the
// first byte says so) in the format the first byte chooses, to an output
// that fails after the number of bytes the second byte gives (0: never).
// Checks the exit status, that every message is one line of the program's,
// that a lost output is said once, and that whole data rows come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "full_disk_buffer.hpp"
#include "program.hpp"
#include "written_fields.hpp"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

const std::filesystem::path& folder() {
  static const std::filesystem::path made = [] {
    auto path = std::filesystem::temp_directory_path() / "permittivity-fuzz-program";
    std::filesystem::create_directories(path);
    return path;
  }();
  return made;
}

void check_messages(const std::string& messages) {
  std::istringstream lines(messages);
  std::string line;
  int lost_output = 0;
  while (std::getline(lines, line)) {
    require(line.rfind("permittivity: ", 0) == 0);
    // The message itself, not a line that quotes those words from an input.
    lost_output += line.rfind("permittivity: cannot write the output: ", 0) == 0 ? 1 : 0;
  }
  require(messages.empty() || messages.back() == '\n');
  require(lost_output <= 1);
}

// Every row has the header's fields, outside quotes, and whole materials.
void check_rows(const std::string& rows, char separator) {
  std::istringstream lines(rows);
  std::string line;
  require(static_cast<bool>(std::getline(lines, line)));
  const auto header = written_fields(line, separator);
  require(header.has_value());
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    const auto row = written_fields(line, separator);
    require(row && row->size() == header->size());
    ++count;
  }
  require(count % 11 == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return -1;
  }
  permittivity::Options options;
  const unsigned choice = data[0];
  options.format = choice % 3 == 0   ? permittivity::Format::table
                   : choice % 3 == 1 ? permittivity::Format::tsv
                                     : permittivity::Format::csv;
  options.digits = options.format == permittivity::Format::table ? permittivity::table_digits
                                                                 : permittivity::shortest_digits;
  const std::size_t capacity = std::size_t{data[1]} * 97;

  const std::string_view contents(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::size_t start = 0;
  for (int index = 0; index < 4 && start <= contents.size(); ++index) {
    const std::size_t end = std::min(contents.find('\0', start), contents.size());
    const auto path = folder() / ("input" + std::to_string(index) + ".txt");
    std::ofstream(path, std::ios::binary) << contents.substr(start, end - start);
    options.files.push_back(path.string());
    start = end + 1;
  }
  if ((choice & 4U) != 0) {
    options.files.push_back((folder() / "missing.txt").string());
  }

  permittivity::FullDiskBuffer limited(capacity == 0 ? std::string::npos : capacity);
  std::ostringstream unlimited;
  std::ostream limited_out(&limited);
  std::ostream& out = capacity == 0 ? static_cast<std::ostream&>(unlimited) : limited_out;
  std::ostringstream err;
  const int status = permittivity::run(options, out, err);
  require(status == 0 || status == 1);
  check_messages(err.str());
  if (capacity == 0 && options.format != permittivity::Format::table) {
    check_rows(unlimited.str(), options.format == permittivity::Format::csv ? ',' : '\t');
  }
  return 0;
}
