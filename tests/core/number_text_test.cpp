#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include "failing_input.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace permittivity {
namespace {

NumberRead read_one(std::istream& in) {
  InputPosition position;
  return read_number(in, position);
}

NumberRead read_first(std::istream& in) {
  InputPosition position;
  return read_first_number(in, position);
}

struct FormatCase {
  double value;
  const char* text;
};

void PrintTo(const FormatCase& format, std::ostream* os) { *os << format.text; }

class NumberTextFormat : public testing::TestWithParam<FormatCase> {};

// printf's %.6g: six significant digits, exponent form when the rounded
// value's exponent is below -4 or at least 6, trailing zeros dropped.
TEST_P(NumberTextFormat, WritesSixSignificantDigits) {
  EXPECT_EQ(NumberText(GetParam().value).view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTextFormat,
    testing::Values(FormatCase{0.0, "0"}, FormatCase{-0.0, "-0"}, FormatCase{1.0, "1"},
                    FormatCase{2.5, "2.5"}, FormatCase{0.1, "0.1"},
                    FormatCase{0.30000000000000004, "0.3"}, FormatCase{-4.0, "-4"},
                    FormatCase{123456.0, "123456"}, FormatCase{999999.4, "999999"},
                    // Rounding up to 1e6 moves the exponent to 6: exponent form.
                    FormatCase{999999.5, "1e+06"}, FormatCase{1234567.0, "1.23457e+06"},
                    // An exact tie rounds to even; 0.1234565 is stored just below its tie.
                    FormatCase{1234565.0, "1.23456e+06"}, FormatCase{0.1234565, "0.123456"},
                    FormatCase{0.0001, "0.0001"}, FormatCase{0.00001, "1e-05"},
                    FormatCase{0.000123456789, "0.000123457"}, FormatCase{-1.5e-7, "-1.5e-07"},
                    FormatCase{1e100, "1e+100"},
                    FormatCase{std::numeric_limits<double>::max(), "1.79769e+308"},
                    FormatCase{2.5e-310, "2.5e-310"},
                    FormatCase{std::numeric_limits<double>::denorm_min(), "4.94066e-324"}));

struct DigitsCase {
  double value;
  int digits;
  const char* text;
};

void PrintTo(const DigitsCase& digits, std::ostream* os) { *os << digits.text; }

class NumberTextDigits : public testing::TestWithParam<DigitsCase> {};

// %.Ng for N from 1 to 17; the shortest decimal that reads back the same,
// in Python's repr notation: fixed for decimal exponents from -4 to 15.
TEST_P(NumberTextDigits, WritesTheDigitsAskedFor) {
  EXPECT_EQ(NumberText(GetParam().value, GetParam().digits).view(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTextDigits,
    testing::Values(
        DigitsCase{2.0 / 3.0, 1, "0.7"}, DigitsCase{123456.0, 3, "1.23e+05"},
        DigitsCase{0.1, 17, "0.10000000000000001"}, DigitsCase{120000.0, 6, "120000"},
        // Rounded up to the next power of ten: one digit, and the form of
        // the new exponent.
        DigitsCase{9.9999996, 6, "10"}, DigitsCase{0.000099999996, 6, "0.0001"},
        DigitsCase{-1.2345678901234568e17, 17, "-1.2345678901234568e+17"},
        DigitsCase{1e-300, 2, "1e-300"}, DigitsCase{0.00125, 17, "0.00125"},
        DigitsCase{-4.2799999999999985, 17, "-4.2799999999999985"},
        DigitsCase{0.1, shortest_digits, "0.1"},
        DigitsCase{4.2799999999999985, shortest_digits, "4.2799999999999985"},
        DigitsCase{100.0, shortest_digits, "100"}, DigitsCase{1e-5, shortest_digits, "1e-05"},
        DigitsCase{1e22, shortest_digits, "1e+22"},
        DigitsCase{std::numeric_limits<double>::max(), shortest_digits, "1.7976931348623157e+308"},
        DigitsCase{-std::numeric_limits<double>::denorm_min(), shortest_digits, "-5e-324"},
        DigitsCase{0.0004, shortest_digits, "0.0004"},
        DigitsCase{0.00012345, shortest_digits, "0.00012345"},
        DigitsCase{100000.0, shortest_digits, "100000"},
        DigitsCase{1e15, shortest_digits, "1000000000000000"},
        DigitsCase{1e16, shortest_digits, "1e+16"},
        DigitsCase{1.2345678901234568e17, shortest_digits, "1.2345678901234568e+17"},
        DigitsCase{-0.0, shortest_digits, "-0"}, DigitsCase{0.0, shortest_digits, "0"},
        DigitsCase{std::numeric_limits<double>::infinity(), shortest_digits, "inf"},
        DigitsCase{-std::numeric_limits<double>::infinity(), 6, "-inf"},
        // NaN's sign bit differs between platforms (x86 sets it for 0/0).
        DigitsCase{-std::numeric_limits<double>::quiet_NaN(), shortest_digits, "nan"},
        DigitsCase{std::numeric_limits<double>::quiet_NaN(), 6, "nan"}));

// The digits are fmt's; their layout is checked against fmt's own writer of
// printf's %.Ng at every precision: powers of ten, their neighbours and what
// rounds up to them over the whole range of exponents, and random doubles.
TEST(NumberText, LaysOutEveryPrecisionAsPrintfDoes) {
  std::vector<double> values{0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max()};
  for (int exponent = -324; exponent <= 308; ++exponent) {
    for (const std::string mantissa : {"1", "-9.5", "1.25", "9.99999999999999999", "3.0000001"}) {
      const double value = read_number_text(mantissa + "e" + std::to_string(exponent)).value;
      values.insert(values.end(), {value, std::nextafter(value, 0.0)});
    }
  }
  std::mt19937_64 bits(24);
  while (values.size() < 10000) {
    const std::uint64_t pattern = bits();
    double value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    if (std::isfinite(value)) {
      values.push_back(value);
    }
  }
  for (int digits = 1; digits <= max_digits; ++digits) {
    for (const double value : values) {
      ASSERT_EQ(NumberText(value, digits).view(), fmt::format("{:.{}g}", value, digits))
          << "--digits=" << digits;
    }
  }
}

TEST(NumberText, WritesADecimalCommaWhereAsked) {
  EXPECT_EQ(NumberText(2.5, table_digits, ',').view(), "2,5");
  EXPECT_EQ(NumberText(-1.5e-7, shortest_digits, ',').view(), "-1,5e-07");
  EXPECT_EQ(NumberText(100.0, shortest_digits, ',').view(), "100");
}

TEST(ReadNumberText, ReadsAFieldWithTheDecimalSeparatorAsked) {
  EXPECT_EQ(read_number_text("2,5", ',').value, 2.5);
  EXPECT_EQ(read_number_text("-1,25e-3", ',').value, -1.25e-3);
  EXPECT_EQ(read_number_text("2.5", ',').status, NumberStatus::not_a_number);
  EXPECT_EQ(read_number_text("2,5").status, NumberStatus::not_a_number);
  EXPECT_EQ(read_number_text("").status, NumberStatus::missing);
  EXPECT_EQ(read_number_text("1e999").status, NumberStatus::out_of_range);
  EXPECT_EQ(read_number_text(std::string(2000, '1')).status, NumberStatus::too_long);
  EXPECT_TRUE(has_decimal_comma("-2,5e3"));
  EXPECT_FALSE(has_decimal_comma("25"));
  EXPECT_FALSE(has_decimal_comma("2,5,1"));
}

struct ReadCase {
  const char* input;
  NumberStatus status;
  double value;  // checked when status is ok
};

void PrintTo(const ReadCase& read, std::ostream* os) { *os << testing::PrintToString(read.input); }

class ReadNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumber, AcceptsOnlyWholeDecimalNumbers) {
  std::istringstream in(GetParam().input);
  const NumberRead read = read_one(in);
  EXPECT_EQ(read.status, GetParam().status) << '"' << GetParam().input << '"';
  if (GetParam().status == NumberStatus::ok) {
    EXPECT_EQ(read.value, GetParam().value) << '"' << GetParam().input << '"';
  }
}

constexpr double max_double = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Decimal, ReadNumber,
    testing::Values(ReadCase{"2.5", NumberStatus::ok, 2.5},
                    ReadCase{" \t\r\n\v\f-0.5e+2", NumberStatus::ok, -50.0},
                    ReadCase{"+3", NumberStatus::ok, 3.0}, ReadCase{"1.", NumberStatus::ok, 1.0},
                    ReadCase{".5", NumberStatus::ok, 0.5}, ReadCase{"7E-1", NumberStatus::ok, 0.7},
                    ReadCase{"0001.2500", NumberStatus::ok, 1.25},
                    ReadCase{"1.7976931348623158e308", NumberStatus::ok, max_double},
                    // Below the smallest subnormal: underflows to zero, still a number.
                    ReadCase{"1e-400", NumberStatus::ok, 0.0},
                    ReadCase{"-1e-310", NumberStatus::ok, -1e-310},
                    // Rounded correctly whatever the C library: just below a
                    // power of two, at the ties and around half the smallest
                    // subnormal.
                    ReadCase{"2.845131199340899e-160", NumberStatus::ok, 0x1.fffffffffffffp-531},
                    ReadCase{"9007199254740993", NumberStatus::ok, 0x1p53},
                    ReadCase{"1.00000000000000011102230246251565404236316680908203125",
                             NumberStatus::ok, 1.0},
                    ReadCase{"1.00000000000000011102230246251565404236316680908203126",
                             NumberStatus::ok, 0x1.0000000000001p0},
                    ReadCase{"2.4703282292062328e-324", NumberStatus::ok, 0x1p-1074},
                    ReadCase{"2.4703282292062327e-324", NumberStatus::ok, 0.0}));

// The shortest text of each double just below a power of two reads back as
// that double, where a C library's strtod may give the power itself.
TEST(ReadNumberText, ReadsBackTheShortestTextBelowEachPowerOfTwo) {
  for (int exponent = -1021; exponent <= 1024; ++exponent) {
    const double below_power = std::nextafter(std::ldexp(1.0, exponent), 0.0);
    const NumberText text(below_power, shortest_digits);
    const NumberRead read = read_number_text(text.view());
    EXPECT_EQ(read.status, NumberStatus::ok) << text.view();
    EXPECT_EQ(read.value, below_power) << text.view();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, ReadNumber,
    testing::Values(ReadCase{"", NumberStatus::missing, 0},
                    ReadCase{" \r\n ", NumberStatus::missing, 0},
                    ReadCase{"abc", NumberStatus::not_a_number, 0},
                    ReadCase{"nan", NumberStatus::not_a_number, 0},
                    ReadCase{"inf", NumberStatus::not_a_number, 0},
                    ReadCase{"-infinity", NumberStatus::not_a_number, 0},
                    ReadCase{"0x1p3", NumberStatus::not_a_number, 0},
                    ReadCase{"1,5", NumberStatus::not_a_number, 0},
                    ReadCase{"2.5abc", NumberStatus::not_a_number, 0},
                    ReadCase{"1.5.3", NumberStatus::not_a_number, 0},
                    ReadCase{".", NumberStatus::not_a_number, 0},
                    ReadCase{"-", NumberStatus::not_a_number, 0},
                    ReadCase{"e5", NumberStatus::not_a_number, 0},
                    ReadCase{"1e", NumberStatus::not_a_number, 0},
                    ReadCase{"1e+", NumberStatus::not_a_number, 0},
                    ReadCase{"--1", NumberStatus::not_a_number, 0},
                    ReadCase{"1\xc2\xa0", NumberStatus::not_a_number, 0},  // no-break space
                    ReadCase{"1e999", NumberStatus::out_of_range, 0},
                    ReadCase{"-1e999", NumberStatus::out_of_range, 0},
                    // Past the midpoint between the largest double and 2^1024.
                    ReadCase{"1.7976931348623159e308", NumberStatus::out_of_range, 0}));

TEST(ReadNumberWord, LeavesWhatFollowsUnread) {
  std::istringstream in("1 2\tjunk\n");
  EXPECT_EQ(read_one(in).typed, "1");
  EXPECT_EQ(read_one(in).typed, "2");
  EXPECT_EQ(in.rdbuf()->sgetc(), '\t');
}

TEST(ReadNumberWord, StopsReadingAnEndlessWord) {
  const std::string endless(10 * max_word_length, '1');
  std::istringstream in(endless);
  const NumberRead read = read_one(in);
  EXPECT_EQ(read.status, NumberStatus::too_long);
  EXPECT_EQ(read.typed.size(), max_word_length + 1);
}

// A number as long as a word may be is read; one byte more is too long,
// which is what the message says, not that it is no number.
TEST(ReadNumberWord, ReadsANumberUpToTheLimit) {
  std::istringstream at_limit(std::string(max_word_length - 3, '0') + "1.5");
  const NumberRead read = read_one(at_limit);
  EXPECT_EQ(read.status, NumberStatus::ok);
  EXPECT_EQ(read.value, 1.5);
  std::istringstream beyond(std::string(max_word_length - 2, '0') + "1.5");
  EXPECT_EQ(read_one(beyond).status, NumberStatus::too_long);
}

// The line of each word, and of the end where a value is missing: the line
// that the last line end closes, not the empty one after it.
TEST(ReadNumberWord, TellsTheLineOfEachWordAndOfTheEnd) {
  std::istringstream in("1 2\n\n  3\r\n4\n\n");
  InputPosition position;
  for (const std::size_t line : std::initializer_list<std::size_t>{1, 1, 3, 4}) {
    EXPECT_EQ(read_number(in, position).line, line);
  }
  const NumberRead end = read_number(in, position);
  EXPECT_EQ(end.status, NumberStatus::missing);
  EXPECT_EQ(end.line, 5U);
  std::istringstream unterminated("1\n2");
  InputPosition unterminated_position;
  static_cast<void>(read_number(unterminated, unterminated_position));
  static_cast<void>(read_number(unterminated, unterminated_position));
  EXPECT_EQ(read_number(unterminated, unterminated_position).line, 2U);
  std::istringstream empty("");
  InputPosition empty_position;
  EXPECT_EQ(read_number(empty, empty_position).line, 1U);
}

TEST(ReadNumberWord, ReadsANulAsPartOfTheWord) {
  std::istringstream in(std::string("1\0 2", 4));
  const NumberRead read = read_one(in);
  EXPECT_EQ(read.status, NumberStatus::not_a_number);
  EXPECT_EQ(read.typed, std::string("1\0", 2));
}

struct FirstNumberCase {
  std::string input;
  NumberStatus status;
  std::string typed;  // as the message would show it
};

void PrintTo(const FirstNumberCase& first, std::ostream* os) {
  *os << testing::PrintToString(first.input);
}

class ReadFirstNumber : public testing::TestWithParam<FirstNumberCase> {};

// Text saved by Windows editors: Notepad's UTF-8 may start with a byte-order
// mark; PowerShell 5.1's > writes UTF-16 with one.
TEST_P(ReadFirstNumber, SkipsAUtf8MarkAndTellsUtf16) {
  std::istringstream in(GetParam().input);
  const NumberRead read = read_first(in);
  EXPECT_EQ(read.status, GetParam().status);
  EXPECT_EQ(read.typed, GetParam().typed);
  if (GetParam().status == NumberStatus::ok) {
    EXPECT_EQ(read.value, 2.5);
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrderMarks, ReadFirstNumber,
                         testing::Values(FirstNumberCase{"2.5 0.1", NumberStatus::ok, "2.5"},
                                         FirstNumberCase{"\xef\xbb\xbf"
                                                         "2.5 0.1",
                                                         NumberStatus::ok, "2.5"},
                                         FirstNumberCase{"\xef\xbb\xbf\r\n2.5\r\n",
                                                         NumberStatus::ok, "2.5"},
                                         FirstNumberCase{"\xef\xbb\xbf", NumberStatus::missing, ""},
                                         FirstNumberCase{"\xef\xbb\xbf"
                                                         "abc",
                                                         NumberStatus::not_a_number, "abc"},
                                         // Only the very first bytes can be a mark.
                                         FirstNumberCase{" \xef\xbb\xbf"
                                                         "2.5",
                                                         NumberStatus::not_a_number,
                                                         "\xef\xbb\xbf"
                                                         "2.5"},
                                         FirstNumberCase{"\xef\xbb"
                                                         "2.5",
                                                         NumberStatus::not_a_number,
                                                         "\xef\xbb"
                                                         "2.5"},
                                         FirstNumberCase{std::string("\xff\xfe"
                                                                     "2\0.\0"
                                                                     "5\0 \0",
                                                                     10),
                                                         NumberStatus::utf16_little_endian,
                                                         std::string("\xff\xfe"
                                                                     "2\0.\0"
                                                                     "5\0",
                                                                     8)},
                                         FirstNumberCase{std::string("\xfe\xff\0"
                                                                     "2\0.\0"
                                                                     "5",
                                                                     8),
                                                         NumberStatus::utf16_big_endian,
                                                         std::string("\xfe\xff\0"
                                                                     "2\0.\0"
                                                                     "5",
                                                                     8)}));

struct ExcerptCase {
  std::string typed;
  std::string shown;
};

void PrintTo(const ExcerptCase& excerpt, std::ostream* os) { *os << excerpt.shown; }

class PrintableExcerpt : public testing::TestWithParam<ExcerptCase> {};

TEST_P(PrintableExcerpt, FitsOneLineOfPlainText) {
  EXPECT_EQ(printable_excerpt(GetParam().typed), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PrintableExcerpt,
    testing::Values(ExcerptCase{"1,5", "1,5"}, ExcerptCase{"\"q\"", "\"q\""},
                    ExcerptCase{"\x1b[2J", "\\x1b[2J"},  // a terminal escape is not obeyed
                    ExcerptCase{std::string("a\0b", 3), "a\\x00b"},
                    // The printable range ends just below DEL and starts at the blank.
                    ExcerptCase{"a b~\x7f\x1f", "a b~\\x7f\\x1f"},
                    // UTF-8 shows as it is, in values as in names.
                    ExcerptCase{"2,5\xe2\x82\xac", "2,5\xe2\x82\xac"},
                    ExcerptCase{"\xc3\xa9.txt", "\xc3\xa9.txt"},
                    ExcerptCase{"\xf0\x9d\x9c\x80'", "\xf0\x9d\x9c\x80'"},  // U+1D700, an epsilon
                    // C1 controls (CSI), bytes that are no UTF-8, overlong
                    // forms and surrogates are shown as escapes.
                    ExcerptCase{"\xc2\x9b"
                                "2J",
                                "\\xc2\\x9b2J"},
                    ExcerptCase{"\x9b\xff", "\\x9b\\xff"}, ExcerptCase{"\xc0\xaf", "\\xc0\\xaf"},
                    ExcerptCase{"\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    ExcerptCase{"\xe2\x82", "\\xe2\\x82"},
                    // F8 to FC led the five- and six-byte forms UTF-8 no longer has.
                    ExcerptCase{"\xf9\x80\x80\x80", "\\xf9\\x80\\x80\\x80"},
                    ExcerptCase{"\xfc\x80\x80\x80\x80", "\\xfc\\x80\\x80\\x80\\x80"},
                    // Bidirectional overrides and invisible characters too.
                    ExcerptCase{"a\xe2\x80\xaetxt.exe", "a\\xe2\\x80\\xaetxt.exe"},
                    ExcerptCase{"\xe2\x80\x8b\xef\xbb\xbf", "\\xe2\\x80\\x8b\\xef\\xbb\\xbf"},
                    ExcerptCase{"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
                    // A long word is cut before a character, not inside one.
                    ExcerptCase{std::string(39, 'x') + "\xc3\xa9", std::string(39, 'x') + "..."},
                    ExcerptCase{std::string(40, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
                    ExcerptCase{std::string(41, 'x'),
                                "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."}));

}  // namespace
}  // namespace permittivity

namespace permittivity {
namespace {

class ReadFirstNumberFailing : public testing::TestWithParam<std::string> {};

// A read that fails is reported as such, wherever it comes: a byte-order
// mark or a word read before it must not make the rest look complete.
TEST_P(ReadFirstNumberFailing, ReportsTheFailedRead) {
  FailingInput in(GetParam());
  InputPosition position;
  const NumberRead read = read_first_number(in, position);
  EXPECT_EQ(read.status, NumberStatus::unreadable);
  EXPECT_EQ(read.read_error, EIO);
}

INSTANTIATE_TEST_SUITE_P(AfterWhatWasRead, ReadFirstNumberFailing,
                         testing::Values("\xef\xbb\xbf",
                                         "\xef\xbb\xbf"
                                         "2.5",
                                         "\xef\xbb\xbf \n", "2.5", " "));

}  // namespace
}  // namespace permittivity
