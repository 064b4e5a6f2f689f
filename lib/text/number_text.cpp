#include "text/number_text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <utility>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include "physics/rounded_once.hpp"

namespace permittivity {
namespace {

// White space as the classic locale has it.
bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], and nothing else:
// no hexadecimal, no inf or nan, and the one decimal separator.
bool is_decimal_number(std::string_view text, char decimal_separator = '.') {
  const std::size_t integer_start = skip_sign(text, 0);
  std::size_t pos = skip_digits(text, integer_start);
  std::size_t digit_count = pos - integer_start;
  if (pos < text.size() && text[pos] == decimal_separator) {
    const std::size_t fraction_start = pos + 1;
    pos = skip_digits(text, fraction_start);
    digit_count += pos - fraction_start;
  }
  if (digit_count == 0) {
    return false;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    const std::size_t exponent_start = skip_sign(text, pos + 1);
    pos = skip_digits(text, exponent_start);
    if (pos == exponent_start) {
      return false;
    }
  }
  return pos == text.size();
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

NumberRead parse_number(std::string typed, std::size_t line, char decimal_separator = '.') {
  NumberRead read{NumberStatus::ok, 0.0, std::move(typed), 0, line};
  if (read.typed.empty()) {
    read.status = NumberStatus::missing;
  } else if (read.typed.size() > max_word_length) {
    read.status = NumberStatus::too_long;
  } else if (!is_decimal_number(read.typed, decimal_separator)) {
    read.status = NumberStatus::not_a_number;
  } else {
    // fast_float rounds correctly on every target, whatever the C library's
    // strtod does (MinGW's misreads some decimals just below a power of two),
    // and reads the decimal separator it is given. An overflow gives an
    // infinity; an underflow gives zero or the subnormal, which is kept.
    const char* const end = read.typed.data() + read.typed.size();
    const char* const first = read.typed.data() + (read.typed.front() == '+' ? 1 : 0);
    fast_float::from_chars_advanced(
        first, end, read.value,
        fast_float::parse_options{fast_float::chars_format::general, decimal_separator});
    if (std::isinf(read.value)) {
      read.status = NumberStatus::out_of_range;
    }
  }
  return read;
}

}  // namespace

NumberRead read_number(std::istream& in, InputPosition& position, char decimal_separator) {
  using traits = std::istream::traits_type;
  std::streambuf& source = *in.rdbuf();
  int next = source.sgetc();
  while (next != traits::eof() && is_blank(next)) {
    if (next == '\n') {
      ++position.line;
      position.at_line_start = true;
    }
    next = source.snextc();
  }
  // The input that ends just after a line end ends on that line.
  const std::size_t line = next == traits::eof() && position.at_line_start && position.line > 1
                               ? position.line - 1
                               : position.line;
  std::string typed;
  while (next != traits::eof() && !is_blank(next) && typed.size() <= max_word_length) {
    typed.push_back(traits::to_char_type(next));
    position.at_line_start = false;
    next = source.snextc();
  }
  if (next == traits::eof() && in.bad()) {
    return {NumberStatus::unreadable, 0.0, std::move(typed), errno, line};
  }
  return parse_number(std::move(typed), line, decimal_separator);
}

NumberRead read_number_text(std::string_view text, char decimal_separator) {
  return parse_number(std::string(text.substr(0, max_word_length + 1)), 0, decimal_separator);
}

bool has_decimal_comma(std::string_view text) {
  return text.find(',') != std::string_view::npos && is_decimal_number(text, ',');
}

NumberRead read_first_number(std::istream& in, InputPosition& position, char decimal_separator) {
  // A mark counts only as the very first bytes; a word that starts there
  // starts with the mark.
  const int first = in.rdbuf()->sgetc();
  const bool word_at_start = first != std::istream::traits_type::eof() && !is_blank(first);
  NumberRead read = read_number(in, position, decimal_separator);
  if (!word_at_start || read.status == NumberStatus::unreadable) {
    return read;
  }
  const std::string_view typed = read.typed;
  if (starts_with(typed, "\xff\xfe")) {
    read.status = NumberStatus::utf16_little_endian;
  } else if (starts_with(typed, "\xfe\xff")) {
    read.status = NumberStatus::utf16_big_endian;
  } else if (constexpr std::string_view utf8_mark = "\xef\xbb\xbf"; starts_with(typed, utf8_mark)) {
    return typed.size() == utf8_mark.size()
               ? read_number(in, position, decimal_separator)
               : parse_number(read.typed.substr(utf8_mark.size()), read.line, decimal_separator);
  }
  return read;
}

namespace {

void append_escaped(std::string& shown, unsigned char byte) {
  constexpr std::string_view hex_digits = "0123456789abcdef";
  shown += "\\x";
  shown.push_back(hex_digits[byte >> 4U]);
  shown.push_back(hex_digits[byte & 0xfU]);
}

// The length of the well-formed UTF-8 sequence at the start of `text`, and
// its code point; 0 where the bytes are not one (a stray continuation byte,
// an overlong form, a surrogate, beyond U+10FFFF, or cut short).
struct Utf8Sequence {
  std::size_t length;
  char32_t code_point;
};

Utf8Sequence utf8_sequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    return {1, lead};
  }
  // F8 to FF lead no sequence (F8 to FC once led five and six bytes).
  const std::size_t length = lead >= 0xf8   ? 0
                             : lead >= 0xf0 ? 4
                             : lead >= 0xe0 ? 3
                             : lead >= 0xc0 ? 2
                                            : 0;
  if (length == 0 || length > text.size()) {
    return {0, 0};
  }
  char32_t code_point = lead & (0x7fU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0U) != 0x80U) {
      return {0, 0};
    }
    code_point = (code_point << 6U) | (byte & 0x3fU);
  }
  constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length] || code_point > 0x10ffff ||
      (code_point >= 0xd800 && code_point <= 0xdfff)) {
    return {0, 0};
  }
  return {length, code_point};
}

// Characters that would drive a terminal or hide or reorder the text around
// them: C0 and C1 controls, DEL, and the invisible and bidirectional
// formatting characters.
bool is_hidden_or_control(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Utf8Sequence sequence = utf8_sequence(text);
    const std::size_t length = sequence.length == 0 ? 1 : sequence.length;
    if (sequence.length == 0 || is_hidden_or_control(sequence.code_point)) {
      for (const char c : text.substr(0, length)) {
        append_escaped(shown, static_cast<unsigned char>(c));
      }
    } else {
      shown += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return shown;
}

std::string printable_excerpt(std::string_view typed) {
  constexpr std::size_t shown_length = 40;
  // Cut at a character's start: the excerpt shows no half of a character.
  std::size_t cut = std::min(typed.size(), shown_length);
  while (cut < typed.size() && cut > 0 &&
         (static_cast<unsigned char>(typed[cut]) & 0xc0U) == 0x80U) {
    --cut;
  }
  std::string shown = printable_text(typed.substr(0, cut));
  if (typed.size() > cut) {
    shown += "...";
  }
  return shown;
}

namespace {

char* copy_text(std::string_view text, char* out) {
  return std::copy(text.begin(), text.end(), out);
}

// printf's %g layout of `digits` x 10^exponent, where `digits` are the
// significant digits without trailing zeros: fixed where the first digit's
// decimal exponent is from -4 to below `fixed_below` (the precision), else
// d.ddde+XX with at least two exponent digits.
char* write_general(char* out, std::string_view digits, int exponent, int fixed_below) {
  const int count = static_cast<int>(digits.size());
  const int leading = exponent + count - 1;  // the decimal exponent of the first digit
  if (leading < -4 || leading >= fixed_below) {
    *out++ = digits.front();
    if (count > 1) {
      *out++ = '.';
      out = copy_text(digits.substr(1), out);
    }
    *out++ = 'e';
    *out++ = leading < 0 ? '-' : '+';
    const int magnitude = std::abs(leading);
    if (magnitude >= 100) {  // at most 324
      *out++ = static_cast<char>('0' + magnitude / 100);
    }
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
  }
  if (exponent >= 0) {  // 12e3: 12000
    return std::fill_n(copy_text(digits, out), exponent, '0');
  }
  if (const int integer_digits = count + exponent; integer_digits > 0) {  // 125e-2: 1.25
    const auto point = static_cast<std::size_t>(integer_digits);
    out = copy_text(digits.substr(0, point), out);
    *out++ = '.';
    return copy_text(digits.substr(point), out);
  }
  *out++ = '0';  // 125e-5: 0.00125
  *out++ = '.';
  return copy_text(digits, std::fill_n(out, -(count + exponent), '0'));
}

}  // namespace

NumberText::NumberText(double value, int digits, char decimal_separator) {
  // fmt makes the same digits on every target: with a precision exactly
  // printf's %.Ng (Grisu, and Dragon4 where Grisu cannot decide), laid out
  // here as printf lays them out, in fewer steps than fmt's writer, which
  // serves every format's widths, fills and locales and took a sixth of a
  // data run's time at --digits=6; without one the shortest digits that read
  // back the same (Dragonbox), fixed for decimal exponents from -4 to 15
  // and scientific outside, as Python's repr.
  char* const first = chars_.data();
  char* last = first;
  if (std::isnan(value)) {
    last = fmt::format_to(first, FMT_COMPILE("nan"));
  } else if (digits == shortest_digits || std::isinf(value)) {
    last = fmt::format_to(first, FMT_COMPILE("{}"), value);
  } else {
    if (std::signbit(value)) {
      *last++ = '-';
    }
    fmt::basic_memory_buffer<char, max_digits + 1> significand;
    fmt::detail::float_specs general{};
    general.format = fmt::detail::float_format::general;
    const int exponent = fmt::detail::format_float(std::abs(value), digits, general, significand);
    last = write_general(last, {significand.data(), significand.size()}, exponent, digits);
  }
  length_ = static_cast<std::size_t>(last - first);
  if (decimal_separator != '.') {
    std::replace(first, last, '.', decimal_separator);
  }
}

std::ostream& operator<<(std::ostream& out, const NumberText& number) {
  return out << number.view();
}

}  // namespace permittivity
