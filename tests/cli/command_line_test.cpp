/*
 * Feeds argument lists to read_command_line and compares what comes back: the options and files of
 * a line that is accepted, the exact complaint of one that is refused, or a request for help or
 * the version. The larger groups are tables of cases, each run through one parameterized test;
 * settings with several effects, such as the decimal comma, have tests of their own. The last
 * group passes the parsed line on to answer with string streams in place of the standard ones, and
 * checks the exit status and what was written to each stream.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.hpp"

namespace permittivity {
namespace {

// The humidities expected wherever a case gives no --humidity: 0 to 100 in steps of 10, both ends
// included, so eleven values.
const std::vector<double> every_ten{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// A command line that must be accepted, with the options it must give. Cases state the defaults
// too, so an option that disturbs another one shows up.
struct OptionsCase {
  std::vector<std::string> arguments;
  Format format;
  // Either a count from 1 to 17 or shortest_digits, which "all" gives and which tsv and csv take
  // when no -d is present.
  int digits;
  std::vector<double> humidities;
  std::vector<std::string> files;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. A failing case is then shown by its command line instead of as raw bytes.
void PrintTo(const OptionsCase& options, std::ostream* os) {
  *os << testing::PrintToString(options.arguments);
}

class ReadCommandLineOptions : public testing::TestWithParam<OptionsCase> {};

// One body for all accepted lines; the cases are in the instantiation below, tied to it by the
// fixture's name.
TEST_P(ReadCommandLineOptions, TakesOptionsAndFilesInAnyOrder) {
  const CommandLine command_line = read_command_line(GetParam().arguments);
  // Stops here if the line was refused, since comparing options would then only add noise; the
  // complaint printed tells why.
  ASSERT_EQ(command_line.request, Request::run) << command_line.complaint;
  EXPECT_EQ(command_line.options.format, GetParam().format);
  EXPECT_EQ(command_line.options.digits, GetParam().digits);
  // Compares the doubles exactly, with no tolerance. A range built by adding or multiplying binary
  // steps would fail: 3 * 0.1 is 0.30000000000000004, not the 0.3 expected of 0:0.3:0.1.
  EXPECT_EQ(command_line.options.humidities, GetParam().humidities);
  EXPECT_EQ(command_line.options.files, GetParam().files);
}

// A range stops at the last step that does not pass TO, so 0:10:3 gives 0, 3, 6, 9 and not 10,
// while 0:100:25 does reach 100. A list keeps the order given, as 100,0 shows. The default digits
// follow the format that counts in the end: -f csv -f table expects 6, not shortest_digits. For -0
// the sign would go unnoticed, because -0.0 == 0.0.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadCommandLineOptions,
    testing::Values(
        OptionsCase{{}, Format::table, 6, every_ten, {}},
        // The data formats write the doubles themselves unless told otherwise.
        OptionsCase{{"--format=tsv"}, Format::tsv, shortest_digits, every_ten, {}},
        OptionsCase{{"-f", "csv"}, Format::csv, shortest_digits, every_ten, {}},
        OptionsCase{{"-ftable"}, Format::table, 6, every_ten, {}},
        OptionsCase{{"--digits=3"}, Format::table, 3, every_ten, {}},
        OptionsCase{{"--digits", "3", "-f", "tsv"}, Format::tsv, 3, every_ten, {}},
        OptionsCase{{"-d3"}, Format::table, 3, every_ten, {}},
        OptionsCase{{"-d", "1"}, Format::table, 1, every_ten, {}},
        OptionsCase{{"-d", "17"}, Format::table, 17, every_ten, {}},
        OptionsCase{{"-d", "all"}, Format::table, shortest_digits, every_ten, {}},
        OptionsCase{{"--humidity=0:100:25"}, Format::table, 6, {0, 25, 50, 75, 100}, {}},
        OptionsCase{{"--humidity", "0:10:3"}, Format::table, 6, {0, 3, 6, 9}, {}},
        OptionsCase{{"--humidity=35,65,80"}, Format::table, 6, {35, 65, 80}, {}},
        OptionsCase{{"--humidity=100,0"}, Format::table, 6, {100, 0}, {}},
        OptionsCase{{"--humidity=50:50:10"}, Format::table, 6, {50}, {}},
        // Decimals, each the double nearest to it: 0.3, not 3 * 0.1.
        OptionsCase{{"--humidity=75.3,32.8"}, Format::table, 6, {75.3, 32.8}, {}},
        OptionsCase{{"--humidity=0:0.3:0.1"}, Format::table, 6, {0, 0.1, 0.2, 0.3}, {}},
        OptionsCase{{"--humidity=100:0:-25"}, Format::table, 6, {100, 75, 50, 25, 0}, {}},
        OptionsCase{{"--humidity=0:100:30"}, Format::table, 6, {0, 30, 60, 90}, {}},
        OptionsCase{{"--humidity=-0,+5,100.000000"}, Format::table, 6, {0, 5, 100}, {}},
        OptionsCase{{"a.txt", "-f", "tsv", "-", "b.txt"},
                    Format::tsv,
                    shortest_digits,
                    every_ten,
                    {"a.txt", "-", "b.txt"}},
        // After --, an option is a file name.
        OptionsCase{{"--", "-f", "--help"}, Format::table, 6, every_ten, {"-f", "--help"}},
        // The last of a repeated option counts.
        OptionsCase{{"-d", "2", "--digits=4"}, Format::table, 4, every_ten, {}},
        OptionsCase{{"-f", "csv", "-f", "table"}, Format::table, 6, every_ten, {}},
        // A unique abbreviation of a long option is that option.
        OptionsCase{{"--dig=3", "--form=csv"}, Format::csv, 3, every_ten, {}},
        OptionsCase{{"--hum", "50"}, Format::table, 6, {50}, {}}));

// A command line that must be refused, with the whole text of its complaint, without the program's
// name or a line end.
struct RefusedCase {
  std::vector<std::string> arguments;
  std::string complaint;
};

// Needed for this type as well: without it, a failure would not show which command line was tried.
void PrintTo(const RefusedCase& refused, std::ostream* os) {
  *os << testing::PrintToString(refused.arguments);
}

class ReadCommandLineRefused : public testing::TestWithParam<RefusedCase> {};

// The complaint is compared whole, so a change of wording in the parser must be made here and in
// the shared endings below too.
TEST_P(ReadCommandLineRefused, NamesWhatIsWrong) {
  const CommandLine command_line = read_command_line(GetParam().arguments);
  EXPECT_EQ(command_line.request, Request::usage_error);
  EXPECT_EQ(command_line.complaint, GetParam().complaint);
}

// Ends complaints about the options themselves: unknown, ambiguous, lacking a value, or in
// conflict. A bad value gets a list of what was expected instead. These endings are std::string so
// that a literal can be joined to them with +.
const std::string see_help = "; see 'permittivity --help'";
// Follows the particular reason a humidity was refused, as in "101 is above 100", hence the
// leading semicolon.
const std::string humidity_expected =
    "; expected percents from 0 to 100, as FROM:TO:STEP (0:100:5, 100:0:-10) or as a list "
    "(35,65,75.3)";
// Follows the quoted value directly, with no reason between, so it starts with a blank and the
// verb: --columns: "3" is not two columns.
const std::string columns_expected =
    " is not two columns; expected the fields of eps' and eps'', by number from 1 or by the "
    "header's names, such as --columns=3,4 or --columns=\"e',e''\"; the second as tan:B for a "
    "loss tangent (--columns=\"Dk,tan:Df\"), as -B to negate it";
// For two columns that come down to the same field. The cases show what counts as the same: 1 and
// 01 by value, a and A whatever the case, a blank after the comma ignored, and Dk with tan:dk
// despite the prefix.
const std::string one_field_twice = " names one field twice; eps' and eps'' are two fields";

// Ranges are refused by the number of values they would give: 0:100:0.001 makes 100 / 0.001 + 1 =
// 100001, above the 10001 allowed. A sign is refused where a plain count is expected, even in
// --skip=-0, whose value would be zero. The names in an ambiguity are compared in order as well,
// so reordering the long options can change the expected text. In the last case the escape \x1b
// ends at the bracket, which is no hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Errors, ReadCommandLineRefused,
    testing::Values(
        RefusedCase{{"--verbose"}, "unknown option \"--verbose\"" + see_help},
        RefusedCase{{"file", "-x"}, "unknown option \"-x\"" + see_help},
        RefusedCase{{"-f"}, "option \"-f\" needs a value" + see_help},
        RefusedCase{{"--digits"}, "option \"--digits\" needs a value" + see_help},
        // Options that take no value, named in full however they were abbreviated.
        RefusedCase{{"--version=1"}, "option '--version' takes no value" + see_help},
        RefusedCase{{"--help=foo"}, "option '--help' takes no value" + see_help},
        RefusedCase{{"--vers=1"}, "option '--version' takes no value" + see_help},
        // An abbreviation of more than one option names them all.
        RefusedCase{{"--h"}, "option '--h' is ambiguous: --help, --humidity" + see_help},
        RefusedCase{{"--h=5"}, "option '--h' is ambiguous: --help, --humidity" + see_help},
        RefusedCase{{"--verbose=1"}, "unknown option \"--verbose=1\"" + see_help},
        // An unknown short option among others is named alone.
        RefusedCase{{"-xq"}, "unknown option \"-x\"" + see_help},
        RefusedCase{{"--format=xml"},
                    "--format: \"xml\" is not a format; expected table, tsv or csv"},
        RefusedCase{{"-d", "0"},
                    "--digits: \"0\" is not a number of digits; expected 1 to 17 or all"},
        RefusedCase{{"-d18"},
                    "--digits: \"18\" is not a number of digits; expected 1 to 17 or all"},
        RefusedCase{{"--digits=+3"},
                    "--digits: \"+3\" is not a number of digits; expected 1 to 17 or all"},
        // Each humidity refused says what is wrong with it.
        RefusedCase{{"--humidity=101"},
                    "--humidity: \"101\": 101 is above 100" + humidity_expected},
        RefusedCase{{"--humidity", "-5"}, "--humidity: \"-5\": -5 is below 0" + humidity_expected},
        RefusedCase{{"--humidity=0:100:0"}, "--humidity: \"0:100:0\": step 0" + humidity_expected},
        RefusedCase{{"--humidity=50:10:10"},
                    "--humidity: \"50:10:10\": the step goes away from TO" + humidity_expected},
        RefusedCase{{"--humidity=0:5:-10"},
                    "--humidity: \"0:5:-10\": the step goes away from TO" + humidity_expected},
        RefusedCase{{"--humidity=0:101:10"},
                    "--humidity: \"0:101:10\": 101 is above 100" + humidity_expected},
        RefusedCase{{"--humidity=abc"},
                    "--humidity: \"abc\": \"abc\" is not a number" + humidity_expected},
        RefusedCase{{"--humidity=1e2"},
                    "--humidity: \"1e2\": \"1e2\" is not a number" + humidity_expected},
        RefusedCase{{"--humidity=0:100"},
                    "--humidity: \"0:100\": FROM:TO:STEP takes three numbers" + humidity_expected},
        RefusedCase{{"--humidity=10,,20"},
                    "--humidity: \"10,,20\": \"\" is not a number" + humidity_expected},
        RefusedCase{{"--humidity="}, "--humidity: \"\": \"\" is not a number" + humidity_expected},
        RefusedCase{{"--humidity=0.1234567"},
                    "--humidity: \"0.1234567\": \"0.1234567\" has more than 6 decimals" +
                        humidity_expected},
        RefusedCase{
            {"--humidity=0:100:0.001"},
            "--humidity: \"0:100:0.001\": 100001 humidities, more than 10001" + humidity_expected},
        RefusedCase{{"--humidity=99999999999999999999"},
                    "--humidity: \"99999999999999999999\": 99999999999999999999 is above 100" +
                        humidity_expected},
        RefusedCase{{"--d=3"},
                    "option '--d' is ambiguous: --digits, --delimiter, --decimal-comma, "
                    "--decimal-point" +
                        see_help},
        RefusedCase{{"--columns=3"}, "--columns: \"3\"" + columns_expected},
        // eps' and eps'' from one field, however it is written.
        RefusedCase{{"-c", "2,2"}, "--columns: \"2,2\"" + one_field_twice},
        RefusedCase{{"-c", "1,01"}, "--columns: \"1,01\"" + one_field_twice},
        RefusedCase{{"-c", "a,A"}, "--columns: \"a,A\"" + one_field_twice},
        RefusedCase{{"-c", "a, a"}, "--columns: \"a, a\"" + one_field_twice},
        RefusedCase{{"-c", "Dk,tan:dk"}, "--columns: \"Dk,tan:dk\"" + one_field_twice},
        RefusedCase{{"-c", "1,tan:"}, "--columns: \"1,tan:\"" + columns_expected},
        RefusedCase{{"-c", "1,-"}, "--columns: \"1,-\"" + columns_expected},
        RefusedCase{{"-c", "1,1000001"}, "--columns: \"1,1000001\"" + columns_expected},
        RefusedCase{{"-c0,1"}, "--columns: \"0,1\"" + columns_expected},
        RefusedCase{{"-c", "a,b,c"}, "--columns: \"a,b,c\"" + columns_expected},
        RefusedCase{{"--delimiter=ab"},
                    "--delimiter: \"ab\" is not a delimiter; expected one character such as , or "
                    "; or |, tab or space"},
        RefusedCase{{"-t."},
                    "--delimiter: \".\" is not a delimiter; expected one character such as , or "
                    "; or |, tab or space"},
        RefusedCase{{"--decimal-point", "--decimal-comma"},
                    "--decimal-point and --decimal-comma: the input's numbers have one decimal "
                    "separator; give one of them (--decimal-comma=out writes decimal commas for "
                    "input with full stops)" +
                        see_help},
        RefusedCase{{"--decimal-comma=both"},
                    "--decimal-comma: \"both\" is not a side; expected --decimal-comma alone "
                    "(read and written), --decimal-comma=in or --decimal-comma=out"},
        RefusedCase{{"--skip=-1"}, "--skip: \"-1\" is not a number of lines; expected 0 or more"},
        RefusedCase{{"--skip=-0"}, "--skip: \"-0\" is not a number of lines; expected 0 or more"},
        RefusedCase{{"--comment=a"},
                    "--comment: \"a\" is not what starts a comment line; expected none or "
                    "characters such as # ! % ;"},
        // A control character in what was typed is shown, not sent to the terminal.
        RefusedCase{{"--format=\x1b[2J"},
                    "--format: \"\\x1b[2J\" is not a format; expected table, tsv or csv"}));

// The options of measurement files: how fields are separated, which hold
// eps' and eps'', and the decimal comma.
TEST(ReadCommandLine, TakesTheLayoutOfMeasurementFiles) {
  // The delimiter, skipped lines, comment marks and byte order mark given here all differ from the
  // defaults checked at the end of this test, so an option that is parsed but not stored cannot
  // pass.
  const CommandLine given =
      read_command_line({"-t", "tab", "--columns=eps',eps''", "--decimal-comma", "--skip=3",
                         "--comment=none", "--byte-order-mark", "a.csv"});
  ASSERT_EQ(given.request, Request::run) << given.complaint;
  const RecordSettings& records = given.options.records;
  EXPECT_EQ(records.delimiter, '\t');
  EXPECT_EQ(records.columns, (std::vector<std::string>{"eps'", "eps''"}));
  // The comma in records is for numbers read, the one in options itself for numbers written.
  // --decimal-comma alone sets both.
  EXPECT_TRUE(records.decimal_comma);
  EXPECT_FALSE(records.decimal_point);
  EXPECT_TRUE(given.options.decimal_comma);
  EXPECT_EQ(records.skip, 3U);
  EXPECT_EQ(records.comment_marks, "");
  EXPECT_TRUE(given.options.byte_order_mark);
  EXPECT_EQ(given.options.files, std::vector<std::string>{"a.csv"});
  // A blank and the word space both give blank_runs, not the character ' '. A tab can come as the
  // word tab, as a backslash followed by t, or as the tab character itself.
  for (const auto& [word, delimiter] : {std::pair<std::string, char>{"-t;", ';'},
                                        {"-t|", '|'},
                                        {"-t ", blank_runs},
                                        {"-tspace", blank_runs},
                                        {"-t\\t", '\t'},
                                        {"-t\t", '\t'}}) {
    // The delimiter is optional, and an empty optional equals no character, so a spelling that was
    // refused or ignored fails here too.
    EXPECT_EQ(read_command_line({word}).options.records.delimiter, delimiter) << word;
  }
  // Quoted numbers with decimal commas between commas: "2,5","0,1".
  EXPECT_EQ(read_command_line({"-t,", "--decimal-comma"}).request, Request::run);
  // Blanks around each column are dropped, but the minus and tan: stay in the text: the command
  // line keeps columns as words.
  const CommandLine found = read_command_line({"-c", " 3 , -tan:4"});
  EXPECT_EQ(found.options.records.columns, (std::vector<std::string>{"3", "-tan:4"}));
  // The second's minus negates it: the field -a, and the field a negated.
  const CommandLine minus_names = read_command_line({"-c", "-a,-a"});
  ASSERT_EQ(minus_names.request, Request::run) << minus_names.complaint;
  // The two stored texts are equal although they mean different fields, so code that looks for a
  // repeated field must not simply compare them.
  EXPECT_EQ(minus_names.options.records.columns, (std::vector<std::string>{"-a", "-a"}));
  const RecordSettings defaults = read_command_line({}).options.records;
  // No delimiter given is kept apart from any particular one, so it must stay empty and not be
  // filled with a default character.
  EXPECT_FALSE(defaults.delimiter.has_value());
  EXPECT_EQ(defaults.comment_marks, "#!");
  EXPECT_EQ(defaults.skip, 0U);
  // Zero is accepted when given outright, though it is the default as well.
  EXPECT_EQ(read_command_line({"--skip=0"}).request, Request::run);
  EXPECT_FALSE(read_command_line({}).options.byte_order_mark);
}

// Decimal commas on one side: read with full stops and written with commas,
// or the other way round.
TEST(ReadCommandLine, TakesDecimalCommasOnOneSide) {
  // With out, decimal_point is set for the input as well, not merely decimal_comma left unset: the
  // numbers read are then stated to have full stops.
  const Options out = read_command_line({"--decimal-comma=out"}).options;
  EXPECT_TRUE(out.decimal_comma);
  EXPECT_FALSE(out.records.decimal_comma);
  EXPECT_TRUE(out.records.decimal_point);
  // The mirror case: the input has commas, and the numbers written keep full stops.
  const Options in = read_command_line({"--decimal-comma=in"}).options;
  EXPECT_FALSE(in.decimal_comma);
  EXPECT_TRUE(in.records.decimal_comma);
  const Options point = read_command_line({"--decimal-point"}).options;
  EXPECT_TRUE(point.records.decimal_point);
  EXPECT_FALSE(point.decimal_comma);
}

// A command line and the request it must lead to; options and complaint are not looked at.
struct AnswerCase {
  std::vector<std::string> arguments;
  Request request;
};

void PrintTo(const AnswerCase& answer, std::ostream* os) {
  *os << testing::PrintToString(answer.arguments);
}

class ReadCommandLineAnswers : public testing::TestWithParam<AnswerCase> {};

// getopt_long keeps its place between calls: each command line starts
// afresh, also right after one that stopped in the middle of "-xq".
TEST(ReadCommandLine, EachCallStartsAfresh) {
  // The unknown -x ends the reading with q still unread in the same word. That leftover place is
  // what the next call must not pick up.
  EXPECT_EQ(read_command_line({"-xq"}).request, Request::usage_error);
  const CommandLine next = read_command_line({"-d", "3"});
  ASSERT_EQ(next.request, Request::run) << next.complaint;
  EXPECT_EQ(next.options.digits, 3);
}

// Help and version answer at once, whatever else the command line holds.
TEST_P(ReadCommandLineAnswers, HelpAndVersionComeFirst) {
  // The first of the two that is met decides: --version --help asks for the version, and -h before
  // --bogus gives help with no complaint about the unknown option.
  EXPECT_EQ(read_command_line(GetParam().arguments).request, GetParam().request);
}

#ifdef _WIN32
// What /? means depends on the platform, so the case table takes its expected request from here.
constexpr Request slash_question = Request::help;
#else
constexpr Request slash_question = Request::run;  // a file named /?
#endif

INSTANTIATE_TEST_SUITE_P(Requests, ReadCommandLineAnswers,
                         testing::Values(AnswerCase{{"--help"}, Request::help},
                                         AnswerCase{{"-h"}, Request::help},
                                         AnswerCase{{"file", "-h", "--bogus"}, Request::help},
                                         AnswerCase{{"--version", "--help"}, Request::version},
                                         AnswerCase{{"/?"}, slash_question}));

// Runs a command line through parsing and answering with streams that can be read afterwards.
// GoogleTest makes a new fixture for each test, so both streams start empty and in a good state.
class Answer : public testing::Test {
 protected:
  // Returns the exit status. A test that needs a broken stream must set its state before calling
  // this.
  int answer_for(const std::vector<std::string>& arguments) {
    return answer(read_command_line(arguments), out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Answer, HelpGoesToStandardOutputWithThisPlatformsSpellings) {
  EXPECT_EQ(answer_for({"--help"}), exit_ok);
  const std::string help = out_.str();
  // Searching backwards from position 0 can match only at the start, so this checks that the help
  // begins with the usage line.
  EXPECT_EQ(help.rfind("Usage: permittivity [OPTION]... [FILE]...\n", 0), 0U);
  // Only these parts are looked for, which leaves the rest of the help free to be reworded.
  for (const char* part : {"--format=FORMAT", "--digits=N", "--humidity=LIST", "--version",
                           "  2  the command line was not understood\n"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
#ifdef _WIN32
  EXPECT_NE(help.find("-h, --help, /?"), std::string::npos);
#else
  // Here /? is an ordinary file name, so the help must not mention it anywhere.
  EXPECT_EQ(help.find("/?"), std::string::npos);
#endif
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Answer, VersionIsTheProjects) {
  EXPECT_EQ(answer_for({"--version"}), exit_ok);
  // The macro must be a string literal, as it is joined to its neighbours when compiled.
  EXPECT_EQ(out_.str(), "permittivity " PERMITTIVITY_VERSION "\n");
}

// Standard output must stay empty, so that a program reading it through a pipe does not take the
// complaint for data.
TEST_F(Answer, AUsageErrorIsOneLineOnTheErrorStream) {
  EXPECT_EQ(answer_for({"--verbose"}), exit_usage);
  EXPECT_EQ(out_.str(), "");
  // The complaint gains the program's name in front and a line end behind; read_command_line
  // supplies neither.
  EXPECT_EQ(err_.str(), "permittivity: unknown option \"--verbose\"" + see_help + "\n");
}

// The stream fails without a reason from the system; an errno left from
// before must not be given as one.
TEST_F(Answer, ALostAnswerIsAFailure) {
  // With badbit set beforehand, nothing written to the stream goes through, as when the output is
  // lost.
  out_.setstate(std::ios_base::badbit);
  // A stale value on purpose: if it were consulted, the message would give the text for ERANGE as
  // the reason.
  errno = ERANGE;
  // The version was asked for correctly, yet the status must tell a script that it never arrived.
  EXPECT_EQ(answer_for({"--version"}), exit_failure);
  EXPECT_EQ(err_.str(), "permittivity: cannot write the output: the output stream failed\n");
}

}  // namespace
}  // namespace permittivity
