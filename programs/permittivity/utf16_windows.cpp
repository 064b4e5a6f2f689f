/*
 * Converts text between UTF-8 and UTF-16 and backs a stream that writes UTF-8 to a Windows handle.
 * Characters gather in a fixed array through overflow; a full array or a flush passes them to
 * write_out, which expands line ends and then chooses the console call or the plain file call.
 */
#include <windows.h>

#include <cstring>

#include "utf16.hpp"

namespace permittivity {
namespace {

// Complete UTF-8 sequences at the start of `text`: a character split across
// two writes waits for its other bytes.
std::size_t complete_length(std::string_view text) {
  std::size_t end = text.size();
  // An unfinished sequence shows at most three of its four bytes. If the text ends in E2 82, 82 is
  // passed over, E2 needs 3 but has 2, and the end moves back by 2.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0U) == 0x80U) {
      continue;  // a continuation byte: look further back for its lead
    }
    const std::size_t needed = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
    if (needed > back) {
      end = text.size() - back;
    }
    break;
  }
  return end;
}

}  // namespace

std::string utf8_from_utf16(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int wide_length = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, converted.data(), length, nullptr,
                      nullptr);
  return converted;
}

std::wstring utf16_from_utf8(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int narrow_length = static_cast<int>(text.size());
  // This call only measures; as the length is passed in, no terminator is counted.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow_length, nullptr, 0);
  std::wstring converted(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow_length, converted.data(), length);
  return converted;
}

// No put area is set, so each character written to the stream arrives here.
ConsoleText::int_type ConsoleText::overflow(int_type c) {
  if (used_ == chars_.size() && !write_out()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    chars_[used_++] = traits_type::to_char_type(c);
  }
  return traits_type::not_eof(c);
}

int ConsoleText::sync() { return write_out() ? 0 : -1; }

bool ConsoleText::write_out() {
  const std::string_view held(chars_.data(), used_);
  const std::size_t complete = used_ == chars_.size() ? used_ : complete_length(held);
  // Line ends as the C library's text mode writes them, CR LF.
  std::string text;
  for (const char c : held.substr(0, complete)) {
    if (c == '\n') {
      text.push_back('\r');
    }
    text.push_back(c);
  }
  bool written = true;
  DWORD count = 0;
  DWORD mode = 0;
  if (GetConsoleMode(handle_, &mode) != 0) {
    const std::wstring wide = utf16_from_utf8(text);
    // Nothing to write counts as success, as when only a character's first bytes are held.
    written = wide.empty() || WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()),
                                            &count, nullptr) != 0;
  } else if (!text.empty()) {
    // A short write is a failure too, measured with the added CRs.
    written =
        WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) != 0 &&
        count == text.size();
  }
  // Bytes handed to the write leave the array even when it failed, so they are not tried again.
  std::memmove(chars_.data(), chars_.data() + complete, used_ - complete);
  used_ -= complete;
  return written;
}

}  // namespace permittivity
