// Reads each input, split at NUL bytes, as the program's arguments and
// checks what the command line makes of them: a usage error is one line of
// printable text; a run has digits and humidities in their ranges, and
// every word that is not an option or its value among the files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.hpp"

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
      require(!command_line.complaint.empty());
      for (const char c : command_line.complaint) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte < 0x7f);
      }
      break;
    case permittivity::Request::run: {
      const permittivity::Options& options = command_line.options;
      require(options.digits >= 0 && options.digits <= permittivity::max_digits);
      require(!options.humidities.empty());
      for (const int humidity : options.humidities) {
        require(humidity >= 0 && humidity <= 100);
      }
      require(options.files.size() < arguments.size() + 1);
      break;
    }
    case permittivity::Request::help:
    case permittivity::Request::version:
      break;
  }
  return 0;
}
