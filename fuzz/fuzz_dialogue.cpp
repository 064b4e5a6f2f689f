// Feeds each input as standard input to the whole dialogue and checks that
// it ends in one of the program's two outcomes: the full table and status 0,
// or one line on the error stream, nothing after the prompt, and status 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue.hpp"

namespace {

constexpr std::string_view prompt =
    "Enter real and imaginary part (eps' and eps'') of the complex dielectric permittivity  "
    "eps' - i*eps'':\n";
constexpr std::string_view header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Takes `expected` off the front of `text`.
void consume(std::string_view& text, std::string_view expected) {
  require(text.substr(0, expected.size()) == expected);
  text.remove_prefix(expected.size());
}

// Takes a finite number in %g form off the front of `text`, up to `end`.
void consume_number(std::string_view& text, char end) {
  const std::size_t length = text.find(end);
  require(length != std::string_view::npos && length > 0);
  const std::string number(text.substr(0, length));
  char* parsed_end = nullptr;
  const double value = std::strtod(number.c_str(), &parsed_end);
  require(parsed_end == number.c_str() + number.size() && std::isfinite(value));
  text.remove_prefix(length);
}

void check_table(std::string_view out) {
  consume(out, prompt);
  consume(out, "\neps = ");
  consume_number(out, ' ');
  consume(out, " - i * ");
  consume_number(out, '\n');
  consume(out, "\n");
  consume(out, header);
  for (int humidity = 0; humidity <= 100; humidity += 10) {
    consume(out, std::to_string(humidity) + "\t\t");
    consume_number(out, '\t');
    consume(out, "\t");
    consume_number(out, '\t');
    consume(out, "\t\t");
    consume_number(out, '\t');
    consume(out, "\t");
    consume_number(out, '\n');
    consume(out, "\n");
  }
  require(out.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  const int status = permittivity::run_dialogue(in, out, err);
  if (status == permittivity::exit_ok) {
    check_table(out.str());
    require(err.str().empty());
  } else {
    require(status == permittivity::exit_failure);
    require(out.str() == prompt);
    const std::string message = err.str();
    require(!message.empty() && message.find('\n') == message.size() - 1);
  }
  return 0;
}
