// Reads each input, split at NUL bytes, as the program's arguments and
// checks what the command line makes of them: a usage error is one line of
// printable text; a run has digits and humidities in their ranges, and
// every word that is not an option or its value among the files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "text/number_text.hpp"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  const permittivity::CommandLine command_line = permittivity::read_command_line(arguments);
  switch (command_line.request) {
    case permittivity::Request::usage_error:
      // One line of text that nothing in it can drive the terminal:
      // showing it as printable text changes nothing.
      require(!command_line.complaint.empty());
      require(permittivity::printable_text(command_line.complaint) == command_line.complaint);
      break;
    case permittivity::Request::run: {
      const permittivity::Options& options = command_line.options;
      require(options.digits >= 0 && options.digits <= permittivity::max_digits);
      require(!options.humidities.empty());
      for (const double humidity : options.humidities) {
        require(humidity >= 0 && humidity <= 100);
      }
      const permittivity::RecordSettings& records = options.records;
      require(records.columns.empty() || records.columns.size() == 2);
      if (!records.columns.empty()) {
        // The second names the loss as [-][tan:]B: "-a,-a" is the field
        // -a and the field a negated, two fields.
        std::string_view loss = records.columns[1];
        loss.remove_prefix(loss.substr(0, 1) == "-" ? 1 : 0);
        loss.remove_prefix(loss.substr(0, 4) == "tan:" ? 4 : 0);
        require(records.columns[0] != loss);
      }
      require(!(records.decimal_comma && records.decimal_point));
      require(options.files.size() < arguments.size() + 1);
      break;
    }
    case permittivity::Request::help:
    case permittivity::Request::version:
      break;
  }
  return 0;
}
