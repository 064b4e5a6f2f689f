/*
 * Drives run_dialogue from strings and checks its exit status, its output and its error text.
 * After good input the output must hold the prompt, an echo of both values and a table of eleven
 * rows; after bad input, the prompt alone, with one line of error text. Later cases replace the
 * input with a descriptor that cannot be read, or the output with a FullDiskBuffer that stops at a
 * chosen byte. The expected texts are shared constants, joined from prompt, header and the message
 * endings.
 */
#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>

#include "full_disk_buffer.hpp"
#include "input_file.hpp"

namespace permittivity {
namespace {

// The strings in this file are built at start-up in the order they stand in, so prompt and header
// must stay above the tables joined from them.
const std::string prompt =
    "Enter real and imaginary part (eps' and eps'') of the complex dielectric permittivity  "
    "eps' - i*eps'':\n";
const std::string header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

// For eps = 1 - i*0, worked out from the humidity cubics and n = sqrt(eps);
// at 100 %: 1 + 1.78 = 2.78, 0 + 1.05 = 1.05, |eps| = sqrt(8.8309) = 2.97168,
// n' = sqrt((2.97168 + 2.78) / 2) = 1.69583, n'' = 1.05 / (2 n') = 0.309583.
const std::string table_for_1_0 = prompt + "\neps = 1 - i * 0\n" + header +
                                  "0\t\t1\t0\t\t1\t0\n"
                                  "10\t\t1.32776\t0.16566\t\t1.15452\t0.0717443\n"
                                  "20\t\t1.53328\t0.27368\t\t1.24314\t0.110076\n"
                                  "30\t\t1.64992\t0.34062\t\t1.29125\t0.131896\n"
                                  "40\t\t1.71104\t0.38304\t\t1.31614\t0.145517\n"
                                  "50\t\t1.75\t0.4175\t\t1.33212\t0.156705\n"
                                  "60\t\t1.80016\t0.46056\t\t1.35246\t0.170267\n"
                                  "70\t\t1.89488\t0.52878\t\t1.38963\t0.190259\n"
                                  "80\t\t2.06752\t0.63872\t\t1.45455\t0.219559\n"
                                  "90\t\t2.35144\t0.80694\t\t1.55523\t0.259428\n"
                                  "100\t\t2.78\t1.05\t\t1.69583\t0.309583\n";

// For eps = -4 - i*0: below the negative real axis the root is 0 + 2i.
const std::string table_for_minus_4_0 = prompt + "\neps = -4 - i * 0\n" + header +
                                        "0\t\t-4\t0\t\t0\t2\n"
                                        "10\t\t-3.67224\t0.16566\t\t0.0432127\t1.9168\n"
                                        "20\t\t-3.46672\t0.27368\t\t0.0734372\t1.86336\n"
                                        "30\t\t-3.35008\t0.34062\t\t0.0929295\t1.83268\n"
                                        "40\t\t-3.28896\t0.38304\t\t0.105427\t1.81661\n"
                                        "50\t\t-3.25\t0.4175\t\t0.115557\t1.80648\n"
                                        "60\t\t-3.19984\t0.46056\t\t0.128403\t1.79341\n"
                                        "70\t\t-3.10512\t0.52878\t\t0.149502\t1.76847\n"
                                        "80\t\t-2.93248\t0.63872\t\t0.18541\t1.72246\n"
                                        "90\t\t-2.64856\t0.80694\t\t0.245151\t1.6458\n"
                                        "100\t\t-2.22\t1.05\t\t0.343358\t1.52902\n";

// Googletest makes a new fixture for each test, so both streams start empty; a second run within
// one test would append to the text of the first.
class Dialogue : public testing::Test {
 protected:
  int run(const std::string& input) {
    std::istringstream in(input);
    return run_dialogue(in, out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

// The table is held by address because several inputs share one; it must be a string that outlives
// the tests, as the constants above do.
struct GoodInput {
  const char* input;
  const std::string* output;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodInput. It shows the input quoted, with line ends as escapes.
void PrintTo(const GoodInput& good, std::ostream* os) { *os << testing::PrintToString(good.input); }

// Dialogue is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DialogueGoodInput : public Dialogue, public testing::WithParamInterface<GoodInput> {};

TEST_P(DialogueGoodInput, WritesTheWholeTable) {
  EXPECT_EQ(run(GetParam().input), exit_ok);
  EXPECT_EQ(out_.str(), *GetParam().output);
  EXPECT_EQ(err_.str(), "");
}

// The first five inputs differ in line ends, blank lines, signs, exponents and a missing last line
// end, yet must give one table: +1.000 echoes as 1, 0e5 as 0, and the words after the second value
// are ignored. For -4, |eps| = 4 and n' = sqrt((4 - 4) / 2) = 0, where eps'' / (2 n') would be 0 /
// 0, so that case checks the root where the plain quotient gives no answer.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DialogueGoodInput,
    testing::Values(GoodInput{"1 0\n", &table_for_1_0}, GoodInput{"1\n0\n", &table_for_1_0},
                    GoodInput{"1\r\n0\r\n", &table_for_1_0}, GoodInput{"1 0", &table_for_1_0},
                    GoodInput{"\n\n  +1.000\t\t0e5  and words after\n", &table_for_1_0},
                    GoodInput{"-4 0\n", &table_for_minus_4_0}));

TEST_F(Dialogue, EchoesSixSignificantDigits) {
  ASSERT_EQ(run("3.14159265 -2.718281828\n"), exit_ok);
  // The 34 characters are the line end, "eps = " (6), 3.14159 (7), " - i * " (7), -2.71828 (8), a
  // line end and the first 4 of the header.
  EXPECT_EQ(out_.str().substr(prompt.size(), 34), "\neps = 3.14159 - i * -2.71828\neps'");
}

// 1e-400 is too small for a double and reads as 0, while 1e-310 is subnormal and keeps its value;
// neither is refused as out of range. The rows from 10 % on are copied from the output itself, so
// this compares the echo, the header and the first row. Were there no 10 % row, npos + 1 would
// wrap to 0 and the comparison would fail.
TEST_F(Dialogue, KeepsAnUnderflowAsRead) {
  ASSERT_EQ(run("1e-400 1e-310\n"), exit_ok);
  // sqrt(1e-310 i) = sqrt(5e-311) (1 + i) = 7.07107e-156 (1 + i).
  EXPECT_EQ(out_.str().substr(prompt.size()),
            "\neps = 0 - i * 1e-310\n" + header + "0\t\t0\t1e-310\t\t7.07107e-156\t7.07107e-156\n" +
                out_.str().substr(out_.str().find("\n10\t\t") + 1));
}

TEST_F(Dialogue, RowsOfThreeFourStartAtTheExactRoot) {
  ASSERT_EQ(run("3 4"), exit_ok);
  // |eps| = 5, so n' = sqrt((5 + 3) / 2) = 2 and n'' = 4 / (2 * 2) = 1. The header before and the
  // 10 after make sure that the match is the whole first row.
  EXPECT_NE(out_.str().find(header + "0\t\t3\t4\t\t2\t1\n10\t\t"), std::string::npos);
}

// A locale with a decimal comma and digit grouping on the output stream.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character is a group size of 1, not the digit 1: under this facet 100 would print as
  // 1.0.0.
  std::string do_grouping() const override { return "\1"; }
};

TEST_F(Dialogue, IgnoresTheLocaleOfTheStreams) {
  // The locale owns the facet and deletes it. Numbers formatted by the stream's own locale would
  // turn 2.78 into 2,78 and fail the comparison.
  out_.imbue(std::locale(std::locale::classic(), new CommaNumpunct));
  ASSERT_EQ(run("1 0\n"), exit_ok);
  EXPECT_EQ(out_.str(), table_for_1_0);
}

struct BadInput {
  const char* input;
  std::string message;
};

void PrintTo(const BadInput& bad, std::ostream* os) { *os << testing::PrintToString(bad.input); }

class DialogueBadInput : public Dialogue, public testing::WithParamInterface<BadInput> {};

TEST_P(DialogueBadInput, SaysWhichValueIsWrongAndWritesNoTable) {
  EXPECT_EQ(run(GetParam().input), exit_failure);
  // The prompt is written before any value is read, so it is there even when the first value is
  // bad.
  EXPECT_EQ(out_.str(), prompt);
  EXPECT_EQ(err_.str(), "permittivity: " + GetParam().message + '\n');
}

const std::string expected_number =
    "expected a decimal number with a full stop, such as 2.5 or -1.2e-3";
const std::string comma_hint = "; for numbers such as 2,5, give --decimal-comma";
// The bounds are the largest finite double, rounded to six digits.
const std::string expected_range =
    "expected a decimal number with a full stop, between -1.79769e+308 and 1.79769e+308";

// Blank input counts as ended, and after a good first value the message names the second. nan, inf
// and 0x1p3 are refused although strtod would take them. The 43-character word is shown by its
// first 40 and three dots. A UTF-8 byte order mark is skipped and left out of the quoted word; a
// UTF-16 one refuses the whole input. Those literals are split because a hex escape runs on
// through the hex digits after it: "\xbfabc" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Messages, DialogueBadInput,
    testing::Values(
        BadInput{"", "eps' is missing: the input ended before it; " + expected_number},
        BadInput{" \n\n", "eps' is missing: the input ended before it; " + expected_number},
        BadInput{"2.5\n", "eps'' is missing: the input ended before it; " + expected_number},
        BadInput{"abc 1", "eps' is not a number: \"abc\"; " + expected_number},
        BadInput{"nan 0", "eps' is not a number: \"nan\"; " + expected_number},
        BadInput{"1 inf", "eps'' is not a number: \"inf\"; " + expected_number},
        BadInput{"0x1p3 0", "eps' is not a number: \"0x1p3\"; " + expected_number},
        BadInput{"1 0x1p3", "eps'' is not a number: \"0x1p3\"; " + expected_number},
        // As the reader of files says it.
        BadInput{"1,5 2,5", "eps' is not a number: \"1,5\"; " + expected_number + comma_hint},
        BadInput{"2.5 1,5", "eps'' is not a number: \"1,5\"; " + expected_number + comma_hint},
        BadInput{"1 \x1b[2J", "eps'' is not a number: \"\\x1b[2J\"; " + expected_number},
        BadInput{"1234567890123456789012345678901234567890abc 0",
                 "eps' is not a number: \"1234567890123456789012345678901234567890...\"; " +
                     expected_number},
        BadInput{"1e999 0", "eps' is out of range: \"1e999\"; " + expected_range},
        BadInput{"0 -1e999", "eps'' is out of range: \"-1e999\"; " + expected_range},
        BadInput{"\xef\xbb\xbf"
                 "abc",
                 "eps' is not a number: \"abc\"; " + expected_number},
        BadInput{"\xff\xfe"
                 "2",
                 "the input is UTF-16 text (little-endian); save it as UTF-8 or "
                 "ANSI text"},
        BadInput{"\xfe\xff",
                 "the input is UTF-16 text (big-endian); save it as UTF-8 or ANSI "
                 "text"}));

// A descriptor that is not open, read as standard input is.
TEST(DialogueUnreadableInput, GivesTheSystemsReason) {
  // Nothing else in the test process may have this number open. The read then fails with EBADF,
  // which must not be reported as an input that ended early.
  constexpr int closed_descriptor = 99;
  InputFile in(closed_descriptor);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_dialogue(in, out, err), exit_failure);
  EXPECT_EQ(out.str(), prompt);
  EXPECT_EQ(err.str(),
            std::string("permittivity: cannot read the input: ") + std::strerror(EBADF) + '\n');
}

// The parameter is the number of bytes the output takes before it fails.
class DialogueFullDisk : public testing::TestWithParam<std::size_t> {};

TEST_P(DialogueFullDisk, ReportsTheLostOutput) {
  FullDiskBuffer disk(GetParam());
  std::ostream out(&disk);
  std::ostringstream err;
  std::istringstream in("1 0\n");
  EXPECT_EQ(run_dialogue(in, out, err), exit_failure);
  EXPECT_EQ(err.str(),
            std::string("permittivity: cannot write the output: ") + std::strerror(ENOSPC) + '\n');
  // What fitted must be the start of the normal output, with nothing skipped or written after the
  // failure.
  EXPECT_EQ(disk.written(), table_for_1_0.substr(0, GetParam()));
}

// Nothing fits; the prompt is cut; the echo is lost; the table is cut in the
// header, in a row, and just before its last line end.
// A write that fails without a reason is reported so, not with the reason
// that errno may hold from before the write (an underflow's ERANGE, say).
TEST(DialogueLostOutput, WithoutAReasonSaysSo) {
  // The prompt fits exactly, so the echo is the first write to fail, after 1e-400 has been read.
  FullDiskBuffer disk(prompt.size(), 0);
  std::ostream out(&disk);
  std::ostringstream err;
  std::istringstream in("1e-400 0\n");
  EXPECT_EQ(run_dialogue(in, out, err), exit_failure);
  EXPECT_EQ(err.str(), "permittivity: cannot write the output: the output stream failed\n");
}

// errno left over from before the run (here ERANGE) is no reason of the
// prompt's lost write either.
TEST(DialogueLostOutput, AtThePromptIgnoresAnEarlierErrno) {
  FullDiskBuffer disk(0, 0);
  std::ostream out(&disk);
  std::ostringstream err;
  std::istringstream in("1 0\n");
  // Set last before the run, so that no other call in the test can change it.
  errno = ERANGE;
  EXPECT_EQ(run_dialogue(in, out, err), exit_failure);
  EXPECT_EQ(err.str(), "permittivity: cannot write the output: the output stream failed\n");
}

// The echo is 17 characters, so prompt.size() + 20 ends three characters into the header. The find
// + 3 ends between the two tabs of the 30 % row.
INSTANTIATE_TEST_SUITE_P(FailurePoints, DialogueFullDisk,
                         testing::Values(0, 50, prompt.size(), prompt.size() + 20,
                                         table_for_1_0.find("30\t\t") + 3,
                                         table_for_1_0.size() - 1));

}  // namespace
}  // namespace permittivity
