/*
 * Checks how the arguments are turned into a Request, and then what is written and returned for
 * it. The first suite calls read_command_line alone, over a table of argument lists; the second
 * passes its result on to answer, with string streams in place of the standard ones.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exit_status.hpp"

namespace permittivity {
namespace {

struct ArgumentsCase {
  std::vector<std::string_view> arguments;
  Request request;
  // Compared in every case, so it stays empty where the request is understood.
  std::string_view refused;  // the argument named for Request::unknown
};

// Shows the argument list alone when a case is printed.
void PrintTo(const ArgumentsCase& arguments, std::ostream* os) {
  *os << testing::PrintToString(arguments.arguments);
}

class ReadCommandLine : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ReadCommandLine, TheFirstArgumentDecides) {
  const CommandLine command_line = read_command_line(GetParam().arguments);
  EXPECT_EQ(command_line.request, GetParam().request);
  EXPECT_EQ(command_line.argument, GetParam().refused);
}

#ifdef _WIN32
// /? asks for help on Windows only; elsewhere it is refused and named like other unknown
// arguments.
constexpr Request windows_help = Request::help;
constexpr std::string_view windows_help_refused;
#else
constexpr Request windows_help = Request::unknown;
constexpr std::string_view windows_help_refused = "/?";
#endif

// No argument starts the dialogue, but an empty one is unknown: its refused text is empty too, so
// only the request tells the two apart. With --version before --help, the first wins.
INSTANTIATE_TEST_SUITE_P(Options, ReadCommandLine,
                         testing::Values(ArgumentsCase{{}, Request::dialogue, {}},
                                         ArgumentsCase{{"--help"}, Request::help, {}},
                                         ArgumentsCase{{"-h"}, Request::help, {}},
                                         ArgumentsCase{
                                             {"--version", "--help"}, Request::version, {}},
                                         ArgumentsCase{{"/?"}, windows_help, windows_help_refused},
                                         ArgumentsCase{{"2.5", "0.1"}, Request::unknown, "2.5"},
                                         ArgumentsCase{{"--helpme"}, Request::unknown, "--helpme"},
                                         ArgumentsCase{{"-"}, Request::unknown, "-"},
                                         ArgumentsCase{{""}, Request::unknown, ""}));

class Answer : public testing::Test {
 protected:
  int answer_for(std::vector<std::string_view> arguments) {
    return answer(read_command_line(arguments), out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Answer, HelpGoesToStandardOutput) {
  EXPECT_EQ(answer_for({"--help"}), exit_ok);
  // rfind from position 0 can match only at the start, so 0 means that the text begins with the
  // usage line.
  EXPECT_EQ(out_.str().rfind("Usage: permittivity [--help | --version]\n", 0), 0U);
  EXPECT_NE(out_.str().find("standard input"), std::string::npos);
  EXPECT_NE(out_.str().find("  2  the command line was not understood\n"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Answer, VersionIsTheProjects) {
  EXPECT_EQ(answer_for({"--version"}), exit_ok);
  // The version is a string literal macro, joined to its neighbours when compiled.
  EXPECT_EQ(out_.str(), "permittivity " PERMITTIVITY_VERSION "\n");
}

TEST_F(Answer, AnUnknownArgumentIsNamedOnOneLine) {
  // Only the first argument is named, and its escape byte is written as \x1b so that a terminal
  // does not act on it.
  EXPECT_EQ(answer_for({"\x1b[2J", "0.1"}), exit_usage);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "permittivity: unexpected argument \"\\x1b[2J\": the two values are read from "
            "standard input; see 'permittivity --help'\n");
}

TEST_F(Answer, ALostAnswerIsAFailure) {
  // With badbit set beforehand, every write to the stream fails. Only the start of the message is
  // compared, which leaves the reason after it open.
  out_.setstate(std::ios_base::badbit);
  EXPECT_EQ(answer_for({"--version"}), exit_failure);
  EXPECT_EQ(err_.str().rfind("permittivity: cannot write the output: ", 0), 0U);
}

}  // namespace
}  // namespace permittivity
