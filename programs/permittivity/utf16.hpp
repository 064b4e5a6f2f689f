// Windows gives a program its command line and file names, and takes text
// for its console, in UTF-16; the program holds all text as UTF-8, as it
// does on every other platform. Windows only.
#pragma once

#include <array>
#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace permittivity {

// The conversions; a sequence that does not convert becomes U+FFFD.
[[nodiscard]] std::string utf8_from_utf16(std::wstring_view text);
[[nodiscard]] std::wstring utf16_from_utf8(std::string_view text);

// UTF-8 text written to a console as the characters it holds
// (WriteConsoleW), whatever the console's code page; where the handle is no
// console (a pipe, a file), as the UTF-8 bytes themselves.
class ConsoleText : public std::streambuf {
 public:
  explicit ConsoleText(void* handle) : handle_(handle) {}

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_out();
  void* handle_;
  std::array<char, 1024> chars_{};
  std::size_t used_ = 0;
};

}  // namespace permittivity
