// The numbers of the program as text: read as a user types them, written in
// printf's %.Ng form (the output stream's default is %.6g) or as the shortest
// decimal that reads back as the same double. Neither depends on a locale, so
// a decimal comma in the user's environment changes nothing.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

namespace permittivity {

enum class NumberStatus {
  ok,
  missing,              // the input ended before the number
  not_a_number,         // the word typed is not a decimal number
  too_long,             // longer than max_word_length
  out_of_range,         // beyond the largest finite double
  unreadable,           // reading the input failed
  utf16_little_endian,  // text of two-byte units, as Windows tools write it
  utf16_big_endian,
};

struct NumberRead {
  NumberStatus status;
  double value;          // meaningful only when status is ok
  std::string typed;     // the word as typed, at most max_word_length + 1 bytes
  int read_error = 0;    // the errno of the failed read when status is unreadable
  std::size_t line = 0;  // of the word; where the input ended when it is missing
};

// Words longer than this are not numbers anyone types; reading stops there so
// that an endless word (a stream of NULs, say) cannot exhaust memory.
inline constexpr std::size_t max_word_length = 1024;

// How far reading has come in one input, for messages that name the line.
struct InputPosition {
  std::size_t line = 1;
  bool at_line_start = true;  // nothing read yet on this line
};

// Skips white space, then reads one word up to the next white space, which is
// left unread. The word must be a whole decimal number: an optional sign,
// digits with an optional full stop, an optional exponent. Values too small
// for a double underflow to zero or a subnormal. Every number is rounded
// correctly, the same on every target, whatever its C library. A
// stream whose reading failed is bad, with the reason in errno.
[[nodiscard]] NumberRead read_number(std::istream& in, InputPosition& position,
                                     char decimal_separator = '.');

// The same for the first number of an input, which may start with a
// byte-order mark: UTF-8's is skipped (Notepad writes one), and UTF-16's
// tells text that this program cannot read.
[[nodiscard]] NumberRead read_first_number(std::istream& in, InputPosition& position,
                                           char decimal_separator = '.');

// One field's text as a number, as read_number reads a word; with a decimal
// separator of ',' the number is written 2,5 (and 2.5 is not one).
[[nodiscard]] NumberRead read_number_text(std::string_view text, char decimal_separator = '.');

// The pieces of a number's text: a digit, where the digits from `pos` end,
// and where an optional sign at `pos` ends.
[[nodiscard]] inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] inline std::size_t skip_digits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_digit(text[pos])) {
    ++pos;
  }
  return pos;
}

[[nodiscard]] inline std::size_t skip_sign(std::string_view text, std::size_t pos) {
  return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? pos + 1 : pos;
}

// Whether `text` is a number written with a decimal comma, such as 2,5.
[[nodiscard]] bool has_decimal_comma(std::string_view text);

// Text from outside (a file name, a typed value) made safe for a message:
// what could drive the terminal or hide or reorder the text around it (C0
// and C1 controls, DEL, the invisible and bidirectional formatting
// characters) and bytes that are not UTF-8 are shown as \xNN each; the rest
// of the UTF-8 text as it is.
[[nodiscard]] std::string printable_text(std::string_view text);

// The same for a typed word in one line of a message: a long word is cut
// short, at a character's start, with "...".
[[nodiscard]] std::string printable_excerpt(std::string_view typed);

// The digits a number is written with: 1 to 17 significant ones, or
// shortest_digits for the shortest decimal that reads back as the same double,
// in Python's repr notation: fixed for decimal exponents from -4 to 15
// (0.0004, 100000), scientific outside (1e-05, 1.2345678901234568e+17).
// NaN is written nan whatever its sign bit, which platforms set differently.
inline constexpr int shortest_digits = 0;
inline constexpr int table_digits = 6;  // the output stream's default
inline constexpr int max_digits = 17;   // enough for every double

// The longest text of a number, with room to spare: -2.2250738585072014e-308
// has 24 characters.
inline constexpr std::size_t max_number_text_length = 32;

// Holds the text of one number; no allocation.
class NumberText {
 public:
  explicit NumberText(double value, int digits = table_digits, char decimal_separator = '.');
  [[nodiscard]] std::string_view view() const { return {chars_.data(), length_}; }

 private:
  std::array<char, max_number_text_length> chars_{};
  std::size_t length_ = 0;
};

std::ostream& operator<<(std::ostream& out, const NumberText& number);

}  // namespace permittivity
