#include "data/record_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>


namespace permittivity {
namespace {

// What one call of next gives, in words a table can hold: "2: 2.5 0.1 |
// PTFE" for a record (line, eps', eps'', carried fields), "bad 3: text" for
// a bad line, "refused 1: text" for an input refused.
std::string outcome(RecordStatus status, const Record& record, const RecordProblem& problem) {
  std::ostringstream text;
  switch (status) {
    case RecordStatus::record:
      text << record.line << ": " << record.base.real() << ' ' << record.base.imag();
      for (std::size_t i = 0; i < record.carried.size(); ++i) {
        text << (i == 0 ? " | " : ", ") << record.carried[i];
      }
      break;
    case RecordStatus::bad_line:
      text << "bad " << problem.line << ": " << problem.text;
      break;
    case RecordStatus::input_refused:
      text << "refused " << problem.line << ": " << problem.text;
      break;
    case RecordStatus::end:
      break;
  }
  return text.str();
}

struct FileCase {
  const char* name;
  std::string contents;
  RecordSettings settings;
  std::vector<std::string> outcomes;       // up to the end or the refusal
  std::vector<std::string> carried_names;  // once the layout is known
};

void PrintTo(const FileCase& file, std::ostream* os) { *os << file.name; }

class ReadRecords : public testing::TestWithParam<FileCase> {};

TEST_P(ReadRecords, GivesEachLinesMaterialOrWhatIsWrong) {
  std::istringstream in(GetParam().contents);
  RecordReader reader(in, GetParam().settings);
  std::vector<std::string> outcomes;
  for (;;) {
    Record record;
    RecordProblem problem;
    const RecordStatus status = reader.next(record, problem);
    if (status == RecordStatus::end) {
      break;
    }
    outcomes.push_back(outcome(status, record, problem));
    if (status == RecordStatus::input_refused || outcomes.size() > 20) {
      break;
    }
  }
  EXPECT_EQ(outcomes, GetParam().outcomes);
  EXPECT_EQ(reader.carried_names(), GetParam().carried_names);
}

const std::string not_a_number =
    " is not a number: \"NaN\"; expected a decimal number with a full stop, such as 2.5 or "
    "-1.2e-3";

RecordSettings columns(std::vector<std::string> names) { return {std::nullopt, false, names}; }

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRecords,
    testing::Values(
        FileCase{"bare_pairs", "2.5 0.1\n3\t4\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
        FileCase{"header_comment_and_names",
                 "# batch 3\neps1 eps2 sample\n\n2.1 0.0004 PTFE  # virgin\n   \n3 4 B\n",
                 {},
                 {"4: 2.1 0.0004 | PTFE", "6: 3 4 | B"},
                 {"sample"}},
        // Without a header, the only two numbers of the first line.
        FileCase{"a_name_first",
                 "PTFE 2.1 0.0004\nB 3 4\n",
                 {},
                 {"1: 2.1 0.0004 | PTFE", "2: 3 4 | B"},
                 {"field1"}},
        FileCase{"csv", "2.5,0.1\n3 , 4\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
        FileCase{"quoted_csv_header_and_fields",
                 "\"sample\",\"eps'\",\"eps''\"\n\"Glass, \"\"E\"\"\",4.5,\"0.01\"\n",
                 {},
                 {"2: 4.5 0.01 | Glass, \"E\""},
                 {"sample"}},
        FileCase{"names_match_without_case_or_blanks",
                 "Sample;EPS 1;Eps 2\nA;1;0\n",
                 {},
                 {"2: 1 0 | A"},
                 {"Sample"}},
        FileCase{"own_output_reads_back",
                 "file\tline\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n"
                 "-\t1\t2.5\t0.1\t0\t2.5\t0.1\t0.04\t1.58\t0.03\n",
                 {},
                 {"2: 2.5 0.1 | -, 1, 0, 2.5, 0.1, 0.04, 1.58, 0.03"},
                 {"input_file", "input_line", "input_rh", "input_eps1", "input_eps2",
                  "input_tan_delta", "input_n", "input_k"}},
        FileCase{"german_spreadsheet",
                 "Probe;eps';eps''\nA;2,5;0,1\n",
                 {std::nullopt, true, {}},
                 {"2: 2.5 0.1 | A"},
                 {"Probe"}},
        FileCase{"decimal_commas_unasked",
                 "A;2,5;0,1\nB;3;4\n",
                 {},
                 {"bad 1: eps' is not a number: \"2,5\"; expected a decimal number with a full "
                  "stop, such as 2.5 or -1.2e-3; for numbers such as 2,5, give --decimal-comma",
                  "2: 3 4 | B"},
                 {"field1"}},
        FileCase{"full_stops_under_decimal_commas",
                 "2.5;1\n",
                 {std::nullopt, true, {}},
                 {"bad 1: eps' is not a number: \"2.5\"; expected a decimal number with a "
                  "decimal comma, such as 2,5 or -1,2e-3; with --decimal-comma, numbers are "
                  "written 2,5"},
                 {}},
        FileCase{"decimal_commas_between_blanks",
                 "2,5 0,1\n",
                 {},
                 {"refused 1: \"2,5 0,1\" may be numbers with decimal commas between blanks, or "
                  "fields between commas; say which with --decimal-comma or --delimiter=,"},
                 {}},
        FileCase{"comma_separated_decimal_commas",
                 "2,5,0,1\n",
                 {},
                 {"refused 1: 4 numbers in the line; say which are eps' and eps'' with "
                  "--columns, such as --columns=3,4; the fields are taken as separated by "
                  "commas: for numbers such as 2,5, separate them by ; or tabs and give "
                  "--decimal-comma"},
                 {}},
        // Line ends of every kind count, so line numbers are true.
        FileCase{"cr_only",
                 "1 0\r\r3 4\rNaN 1\r",
                 {},
                 {"1: 1 0", "3: 3 4", "bad 4: eps'" + not_a_number},
                 {}},
        FileCase{"crlf_and_byte_order_mark",
                 "\xef\xbb\xbf"
                 "eps1,eps2\r\n1,0\r\n\r\n3,4",
                 {},
                 {"2: 1 0", "4: 3 4"},
                 {}},
        FileCase{"utf16",
                 "\xff\xfe"
                 "1\0 \0"
                 "0\0",
                 {},
                 {"refused 0: the input is UTF-16 text (little-endian); save it as UTF-8 or ANSI "
                  "text"},
                 {}},
        FileCase{"another_field_count",
                 "a 1 0\nb 3\nc 3 4 5\nd 3 4\n",
                 {},
                 {"1: 1 0 | a", "bad 2: 2 fields, but the first line has 3",
                  "bad 3: 4 fields, but the first line has 3", "4: 3 4 | d"},
                 {"field1"}},
        // An id or a frequency is never taken for eps' by its place.
        FileCase{"three_numbers_unasked",
                 "1 2.5 0.1\n2 3 4\n",
                 {},
                 {"refused 1: 3 numbers in the line; say which are eps' and eps'' with "
                  "--columns, such as --columns=2,3"},
                 {}},
        FileCase{"frequency_by_number",
                 "name,frequency,eps',eps''\nA,1e9,2.5,0.1\n",
                 columns({"3", "4"}),
                 {"2: 2.5 0.1 | A, 1e9"},
                 {"name", "frequency"}},
        FileCase{"frequency_unnamed",
                 "A 1e9 2.5 0.1\n",
                 columns({"3", "4"}),
                 {"1: 2.5 0.1 | A, 1e9"},
                 {"field1", "field2"}},
        FileCase{"columns_by_name_in_any_order",
                 "f;loss;real\n1e9;0.1;2.5\n",
                 columns({"REAL", "loss"}),
                 {"2: 2.5 0.1 | 1e9"},
                 {"f"}},
        FileCase{"column_number_beyond",
                 "1 2\n",
                 columns({"2", "3"}),
                 {"refused 1: --columns: field 3, but the line has 2 fields"},
                 {}},
        FileCase{"column_name_missing",
                 "a b\n1 2\n",
                 columns({"a", "c"}),
                 {"refused 1: --columns: no field named \"c\" in the header"},
                 {}},
        FileCase{"column_name_without_header",
                 "1 2\n",
                 columns({"a", "b"}),
                 {"refused 1: --columns: \"a\" is a name, but the first line is no header"},
                 {}},
        FileCase{"nan_in_the_middle",
                 "1 0\nNaN 1\n2 NaN\n3 4\n",
                 {},
                 {"1: 1 0", "bad 2: eps'" + not_a_number, "bad 3: eps''" + not_a_number, "4: 3 4"},
                 {}},
        FileCase{"an_empty_field",
                 "a,,1\nb,3,4\n",
                 {},
                 {"bad 1: 1 number in the line; expected eps' and eps''", "2: 3 4 | b"},
                 {"field1"}},
        FileCase{"empty_field_once_known",
                 "a,1,0\nb,,4\n",
                 {},
                 {"1: 1 0 | a",
                  "bad 2: eps' is missing: the field is empty; expected a decimal "
                  "number with a full stop, such as 2.5 or -1.2e-3"},
                 {"field1"}},
        FileCase{"quotes_not_closed",
                 "\"a,1,0\n\"b\"x,3,4\nc,3,4\n",
                 {},
                 {"bad 1: a quoted field has no closing quote",
                  "bad 2: a quoted field goes on after its closing quote", "3: 3 4 | c"},
                 {"field1"}},
        FileCase{"given_delimiter",
                 "a|b c|1|0\n",
                 {'|', false, {}},
                 {"1: 1 0 | a, b c"},
                 {"field1", "field2"}},
        FileCase{
            "blank_runs_given", "a;b 1 0\n", {blank_runs, false, {}}, {"1: 1 0 | a;b"}, {"field1"}},
        FileCase{"header_names_taken_twice",
                 "x x eps1 eps2 file\n1 2 3 4 5\n",
                 {},
                 {"2: 3 4 | 1, 2, 5"},
                 {"x", "input_x", "input_file"}},
        FileCase{"header_only", "sample eps1 eps2\n", {}, {}, {"sample"}},
        FileCase{
            "header_without_names_then_two_numbers", "a b c\nx 1 2\n", {}, {"2: 1 2 | x"}, {"a"}}));

TEST(ReadRecords, ALineBeyondTheLongestIsBadAndTheNextIsRead) {
  std::istringstream in(std::string(70000, 'x') + "\n1 0\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  EXPECT_EQ(reader.next(record, problem), RecordStatus::bad_line);
  EXPECT_EQ(problem.line, 1U);
  EXPECT_EQ(problem.text, "the line is longer than 65536 characters");
  EXPECT_EQ(reader.next(record, problem), RecordStatus::record);
  EXPECT_EQ(record.line, 2U);
  EXPECT_EQ(reader.next(record, problem), RecordStatus::end);
}

}  // namespace
}  // namespace permittivity
