/*
 * Checks what a RecordReader makes of the text of a material table: records of eps' and eps'', bad
 * lines, or a refusal of the input. Two tables of file contents run through one parameterized
 * test, which calls next until the end or a refusal, puts each result into words and compares that
 * list, then the carried names, with the row's own. One table is built from header styles,
 * separators and an optional frequency field; the other is written out by hand. Plain tests after
 * them check what the rows leave out: a call after a refusal, exact doubles, lines at the length
 * limit, a failing stream and the negative-loss warning. Each test makes its own stream and
 * reader, so their order does not matter.
 */
#include "data/record_reader.hpp"

#include <gtest/gtest.h>

#include "failing_input.hpp"

#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace permittivity {
namespace {

// What one call of next gives, in words a table can hold: "2: 2.5 0.1 |
// PTFE" for a record (line, eps', eps'', carried fields), "bad 3: text" for
// a bad line, "refused 1: text" for an input refused.
std::string outcome(RecordStatus status, const Record& record, const RecordProblem& problem) {
  // The stream keeps its default precision of 6 significant digits, and the tables rely on it:
  // 1234567 is expected as 1.23457e+06, and 2.5 * 0.04 as 0.1. A difference beyond the sixth digit
  // therefore does not show in a row; ALossTangentIsOneMultiplication compares the doubles
  // themselves for that reason.
  std::ostringstream text;
  // The switch names each status and has no default, so a compiler that warns about unhandled
  // enumerators points here when RecordStatus gains one.
  switch (status) {
    case RecordStatus::record:
      text << record.line << ": " << record.base.real() << ' ' << record.base.imag();
      for (std::size_t i = 0; i < record.carried.size(); ++i) {
        // The bar comes before the first carried field only, so a record that carries nothing ends
        // after eps''. Carried text is not quoted here: the one field Glass, "E" looks like two in
        // the outcome, and it is the row's carried_names, with a single entry, that tells them
        // apart.
        text << (i == 0 ? " | " : ", ") << record.carried[i];
      }
      break;
    case RecordStatus::bad_line:
      text << "bad " << problem.line << ": " << problem.text;
      break;
    case RecordStatus::input_refused:
      text << "refused " << problem.line << ": " << problem.text;
      break;
    // The end has no words. The parameterized test leaves its loop before it would ask for them,
    // so no empty string gets into a list of outcomes.
    case RecordStatus::end:
      break;
  }
  return text.str();
}

// One row of a table. Rows are written as plain brace lists, so the order of the members is part
// of how they are read: a new member belongs at the end, or each row has to change. Of two
// neighbours of the same type, outcomes and carried_names, a swap would still compile and show up
// only as a failing test.
struct FileCase {
  // Shown by PrintTo when a test fails. The suites are instantiated without a name generator, so
  // GoogleTest numbers the tests by their place in the table; a name may hold any characters, but
  // a row put in the middle renumbers those after it.
  std::string name;
  // The bytes as the reader gets them. A string made from a bare literal stops at the first zero
  // byte, so the UTF-16 rows give the length as well: 2 bytes of mark and 3 characters of 2 bytes
  // make the 8 of the row utf16.
  std::string contents;
  RecordSettings settings;
  // An empty list means that the first call already gave the end, as when a file holds nothing but
  // a header or the skipped lines go past its last one.
  std::vector<std::string> outcomes;       // up to the end or the refusal
  // Without a header a field is named by its place, field1 for the first. A header's name is kept
  // unless it is one of the program's own or already taken, without regard to case; then it gets
  // input_ in front and, if that is taken too, a number from 2. In names_apart_without_case a
  // stays a, A becomes input_A, and the next a, finding input_a taken by input_A, becomes
  // input_a_2. The list stays empty when the input is refused before the layout is settled, but
  // not when a later line is refused, as in thousands_unasked.
  std::vector<std::string> carried_names;  // once the layout is known
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Without it a failure would show the row as raw bytes instead of its name.
void PrintTo(const FileCase& file, std::ostream* os) { *os << file.name; }

// The plain tests further down use the same suite name but not this class: TEST derives from
// testing::Test, so GetParam is not there for them. The names do not clash, because the
// parameterized suites are registered with their prefix, as HeaderStyles/ReadRecords and
// Files/ReadRecords.
class ReadRecords : public testing::TestWithParam<FileCase> {};

TEST_P(ReadRecords, GivesEachLinesMaterialOrWhatIsWrong) {
  // The stream is declared before the reader that reads from it, so it is destroyed after it.
  std::istringstream in(GetParam().contents);
  RecordReader reader(in, GetParam().settings);
  std::vector<std::string> outcomes;
  for (;;) {
    // Both are made anew for each call, so a value left over from an earlier line cannot pass for
    // what this call gave.
    Record record;
    RecordProblem problem;
    const RecordStatus status = reader.next(record, problem);
    if (status == RecordStatus::end) {
      break;
    }
    outcomes.push_back(outcome(status, record, problem));
    // A refusal is the last entry of a list; that the next call then gives the end is checked in
    // ARefusedInputHasEnded. The count is a stop for a reader that never ends: after 21 outcomes
    // the loop gives up and the comparison fails, where it would otherwise hang. The rows expect
    // at most 4, and one that expects more than 21 could not pass.
    if (status == RecordStatus::input_refused || outcomes.size() > 20) {
      break;
    }
  }
  EXPECT_EQ(outcomes, GetParam().outcomes);
  // Asked for after the loop, since the names are known only once next has read far enough to
  // settle the layout. Both checks are EXPECT, so a row with wrong outcomes still reports its
  // names.
  EXPECT_EQ(reader.carried_names(), GetParam().carried_names);
}

// Goes straight after eps' or eps'', hence the blank at its start. The text already holds the
// value "NaN", so it fits only rows with that spelling; others put their own value before
// expected_number. Its second half repeats expected_number, and a new wording has to go into both.
const std::string not_a_number =
    " is not a number: \"NaN\"; expected a decimal number with a full stop, such as 2.5 or "
    "-1.2e-3";
// Begins with the semicolon because it follows two kinds of message, a value that is not a number
// and an empty field. It is the wording for full stops; rows with decimal_comma spell out theirs,
// which asks for 2,5 or -1,2e-3 instead.
const std::string expected_number =
    "; expected a decimal number with a full stop, such as 2.5 or -1.2e-3";
// The advice where a header was read but its names do not settle the two fields, so it can ask for
// names. The rows follow it with the header's fields.
const std::string name_them =
    "say which with --columns=NAME,NAME, or --columns=NAME,tan:NAME for a loss tangent";
// The advice where the first line is data with more than two numbers. There are no names to choose
// from, so it asks for field numbers, which count from 1 and include fields that are not numbers:
// in "PTFE,2.1,0.0004,1e9" the value 2.1 is field 2.
const std::string by_field_numbers =
    "say which are eps' and eps'' with --columns=A,B by their field numbers, or "
    "--columns=A,tan:B for a loss tangent";
// Follows the whole number a value would be in thousands. For "1.250" both readings stand before
// it, 1.25 and 1250; for "1.234.567" only 1234567 does, as two full stops leave no decimal
// reading.
const std::string thousands_ways =
    " in thousands grouped by full stops; say which with --decimal-comma (1.250 is 1250 and "
    "1.234,5 is 1234.5) or --decimal-point (full stops are decimals)";

// Settings as a case gives them: Given().decimal_comma().skip(2).
class Given {
 public:
  // Each setter changes one setting and returns the same object, so calls chain in any order.
  // Where no delimiter is set, the reader finds the separator from the line. Setting it also
  // changes messages: "2,5,0,1" is refused either way, but the hint about decimal commas is
  // expected only when the comma was not asked for.
  Given& delimiter(char separator) {
    settings_.delimiter = separator;
    return *this;
  }
  // A flag apart from decimal_point, because having neither is a case of its own: 1.250 between
  // semicolons is then refused, as it may be 1.25 or 1250. With this flag it is 1250 and 1.234,5
  // is 1234.5, while 1.25 is a bad line, since a group of thousands has three digits.
  Given& decimal_comma() {
    settings_.decimal_comma = true;
    return *this;
  }
  // Settles the same doubt the other way: 1.250 is 1.25. Some values need neither flag, as the
  // rows show: 0.250 between semicolons is no thousands because of its leading zero, and 1.250
  // between tabs is read as 1.25.
  Given& decimal_point() {
    settings_.decimal_point = true;
    return *this;
  }
  // The first entry gives eps', the second eps''. An entry is a field number from 1 or a header
  // name, matched without regard to case; tan: before it makes the field a loss tangent, and a
  // minus in front negates the value. With {"2", "-tan:3"} the line "1 4.5 -0.25" gives eps'' =
  // 4.5 * 0.25 = 1.125 and carries field 1.
  Given& columns(std::vector<std::string> names) {
    settings_.columns = std::move(names);
    return *this;
  }
  Given& skip(std::size_t lines) {
    settings_.skip = lines;
    return *this;
  }
  // The characters that make a line a comment when it begins with one of them. Without this call
  // both # and ! do. The rows ids_with_hash and ids_with_hash_read give the same file with and
  // without the default marks: first no material is found, then both lines are records.
  Given& comments(std::string marks) {
    settings_.comment_marks = std::move(marks);
    return *this;
  }
  // Implicit, so that a chain can stand where a row needs a RecordSettings, with no closing call.
  // It returns a copy, which the row keeps after the temporary Given is gone.
  operator RecordSettings() const { return settings_; }  // NOLINT(google-explicit-constructor)

 private:
  // Starts out default-constructed, so a chain states only what differs from the reader's usual
  // settings.
  RecordSettings settings_;
};

// Short form for rows that set the columns and nothing else. The settings are copied out in the
// return statement, while the temporary Given still lives.
RecordSettings columns(std::vector<std::string> names) { return Given().columns(std::move(names)); }

// The header styles people write, as they stand in the file, each with
// eps' 2.5 and eps'' 0.1, or a loss tangent 0.04 (2.5 * 0.04 is 0.1 to the
// 6 digits shown).
struct HeaderStyle {
  // The first part of the test's printed name; the separator and, where there is one, the
  // frequency are added to it.
  std::string name;
  std::string real;
  // Put into the file as it stands, with no quoting added, so a style that needs quotes brings
  // them itself, as e_quoted_quote does.
  std::string loss;
  // Tells which number goes under the second name, 0.04 for a tangent or 0.1 for eps'', and not
  // what the reader should do: it has to find that out from the name. Rows that leave it out mean
  // eps''.
  bool tangent = false;
};

// Greek letters and prime signs are written as UTF-8 bytes, so the test does not depend on the
// encoding of this source. A \x escape takes in each hex digit that follows; the r after the
// letter in greek_relative is none, but a letter from a to f there would need the literal split in
// two. Names with blanks, such as Dk (1 GHz), work because these files never separate fields by
// blanks; names_with_blanks_between_blanks in the other table shows what happens if they do.
const std::vector<HeaderStyle> header_styles{
    {"eps_primes", "eps'", "eps''"},
    {"eps_numbers", "eps1", "eps2"},
    {"e_primes", "e'", "e''"},
    {"e_quoted_quote", "e'", "\"e\"\"\""},  // e" quoted
    {"e_quote", "e'", "e\""},
    {"greek_apostrophes", "\xce\xb5'", "\xce\xb5''"},
    {"greek_primes", "\xce\xb5\xe2\x80\xb2", "\xce\xb5\xe2\x80\xb3"},
    {"greek_relative", "\xce\xb5r'", "\xce\xb5r''"},
    {"greek_capital_subscript", "\xce\x95_r'", "\xce\x95_r''"},
    {"eps_r", "eps_r'", "eps_r''"},
    {"Er", "Er'", "Er''"},
    {"epsilon", "epsilon'", "epsilon''"},
    {"Re_Im", "Re(eps)", "Im(eps)"},
    {"permittivity_parts", "Permittivity (real)", "Permittivity (imag)"},
    {"units_aside", "eps' [-]", "eps'' [-]"},
    {"unit_in_parentheses", "Dk (1 GHz)", "Df (1 GHz)", true},
    {"Dk_Df", "Dk", "Df", true},
    {"eps_tan_d", "eps'", "tan d", true},
    {"Er_tanD", "Er'", "tanD", true},
    {"tan_delta_greek", "e'", "tan \xce\xb4", true},
    {"tan_delta", "eps1", "tan_delta", true},
    {"loss_tangent", "Dielectric constant", "Loss tangent", true},
    {"D", "DK", "D", true},
};

// Each style with and without a frequency before it, between commas,
// semicolons and tabs.
std::vector<FileCase> header_style_files() {
  std::vector<FileCase> files;
  for (const HeaderStyle& style : header_styles) {
    // Only the first pair names its type. The list's element type is deduced from it, and the
    // other two are converted to it; with three bare brace pairs nothing could be deduced.
    for (const auto& [separator, separator_name] :
         {std::pair<char, const char*>{',', "_comma"}, {';', "_semicolon"}, {'\t', "_tab"}}) {
      // The frequency moves eps' from field 1 to field 2 and adds a third number, so a reader that
      // went by place and not by name would take 1e9 for eps'.
      for (const bool frequency : {false, true}) {
        // A string and not the char, because adding a char to a literal such as "f [Hz]" would
        // move a pointer instead of joining text.
        const std::string s(1, separator);
        files.push_back(
            {style.name + separator_name + (frequency ? "_frequency" : ""),
             (frequency ? "f [Hz]" + s : "") + style.real + s + style.loss + '\n' +
                 (frequency ? "1e9" + s : "") + "2.5" + s + (style.tangent ? "0.04" : "0.1") + '\n',
             {},
             {frequency ? "2: 2.5 0.1 | 1e9" : "2: 2.5 0.1"},
             frequency ? std::vector<std::string>{"f [Hz]"} : std::vector<std::string>{}});
      }
    }
  }
  // Each style gives 6 files, 3 separators with and without the frequency, so a new line in
  // header_styles adds six tests.
  return files;
}

INSTANTIATE_TEST_SUITE_P(HeaderStyles, ReadRecords, testing::ValuesIn(header_style_files()));

// Where a literal here is cut into pieces, the cut matters: escapes are read before neighbouring
// literals are joined, so "\0" and "5" stay a zero byte and a 5, where "\05" would be one
// character, and the bytes of the mark do not swallow the e of eps1. Rows often come in pairs that
// differ in one setting or one character, such as thousands_unasked and thousands_as_decimals, or
// ten and eleven fields around the limit of a listing; a change to one usually concerns the other.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadRecords,
    testing::Values(
        FileCase{"bare_pairs", "2.5 0.1\n3\t4\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
        FileCase{"header_comment_and_names",
                 "# batch 3\neps1 eps2 sample\n\n2.1 0.0004 PTFE\n   \n! touchstone\n3 4 B\n",
                 {},
                 {"4: 2.1 0.0004 | PTFE", "7: 3 4 | B"},
                 {"sample"}},
        // Without a header, the only two numbers of the first line.
        FileCase{"a_name_first",
                 "PTFE 2.1 0.0004\nB 3 4\n",
                 {},
                 {"1: 2.1 0.0004 | PTFE", "2: 3 4 | B"},
                 {"field1"}},
        FileCase{"csv", "2.5,0.1\n3 , 4\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
        FileCase{"leading_blanks", "  2.5 0.1\n\t3 4\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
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
        // A loss tangent makes eps'' = eps' * tan d: 4.5 * 0.25 = 1.125.
        FileCase{"Dk_Df", "Sample,Dk,Df\nFR4,4.5,0.25\n", {}, {"2: 4.5 1.125 | FR4"}, {"Sample"}},
        // eps'' where it is given, the tangent carried.
        FileCase{"eps_loss_and_tangent",
                 "Freq[GHz];Er';Er'';tanD;\n0.5;4.3;0.086;0.02;\n",
                 {},
                 {"2: 4.3 0.086 | 0.5, 0.02"},
                 {"Freq[GHz]", "tanD"}},
        FileCase{"tangent_given",
                 "a b c\nx 4.5 0.25\n",
                 columns({"b", "tan:c"}),
                 {"2: 4.5 1.125 | x"},
                 {"a"}},
        FileCase{"loss_negated",
                 "Re(eps),Im(eps)\n2.5,-3.2\n",
                 columns({"1", "-2"}),
                 {"2: 2.5 3.2"},
                 {}},
        FileCase{"negated_tangent",
                 "1 4.5 -0.25\n",
                 columns({"2", "-tan:3"}),
                 {"1: 4.5 1.125 | 1"},
                 {"field1"}},
        FileCase{"negative_loss_as_given", "Re(eps),Im(eps)\n2.5,-3.2\n", {}, {"2: 2.5 -3.2"}, {}},
        // A header that does not say which fields are eps' and eps'' is
        // refused, never guessed from the numbers under it.
        FileCase{"header_without_names",
                 "a b c\nx 1 2\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them + "; its fields: a, b, c"},
                 {}},
        FileCase{"names_with_blanks_between_blanks",
                 "Permittivity (real)   Permittivity (imag)\n2.5 0.1\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them +
                  "; its fields: Permittivity, (real), Permittivity, (imag); blanks separate "
                  "them, so that no name holds one: for names such as Permittivity (real), "
                  "separate the fields by tabs, ; or commas"},
                 {}},
        FileCase{"header_with_eps_alone",
                 "Sample,Dk,X\nA,4.3,0.02\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': Dk; "
                  "eps'': none; loss tangent: none); " +
                  name_them + "; its fields: Sample, Dk, X"},
                 {}},
        FileCase{"header_with_eps_twice",
                 "eps';Dk;eps''\n1;2;3\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "eps', Dk; eps'': eps''; loss tangent: none); " +
                  name_them + "; its fields: eps', Dk, eps''"},
                 {}},
        FileCase{"header_with_two_tangents",
                 "Dk,Df,tan d\n1,2,3\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "Dk; eps'': none; loss tangent: Df, tan d); " +
                  name_them + "; its fields: Dk, Df, tan d"},
                 {}},
        // A preamble: the line that looks like the header is named, and
        // with --skip it is read.
        FileCase{"preamble",
                 "Sample: PTFE sheet\nDate: 2026-11-03\nTemperature: 23.1 C\n"
                 "Freq;eps';eps''\n1e9;2.1;0.0004\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them +
                  "; its fields: Sample:, PTFE, sheet; line 4 looks like the header: give "
                  "--skip=3"},
                 {}},
        FileCase{"preamble_skipped",
                 "Sample: PTFE sheet\nDate: 2026-11-03\nTemperature: 23.1 C\n"
                 "Freq;eps';eps''\n1e9;2.1;0.0004\n",
                 Given().skip(3),
                 {"5: 2.1 0.0004 | 1e9"},
                 {"Freq"}},
        FileCase{"preamble_before_data",
                 "Instrument: VNA\n\n2.1;0.0004\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them +
                  "; its fields: Instrument:, VNA; line 3 looks like the first line of data: "
                  "give --skip=2"},
                 {}},
        // A line with a number before the header costs that line alone.
        FileCase{
            "preamble_line_with_a_number",
            "Points: 201\nf;eps';eps''\n1e9;2.1;0.0004\n",
            {},
            {"bad 1: eps' is not a number: \"Points:\"" + expected_number, "3: 2.1 0.0004 | 1e9"},
            {"f"}},
        FileCase{"skip_past_the_end", "eps1 eps2\n1 2\n", Given().skip(5), {}, {}},
        // # and ! start a comment only as a line's first character.
        FileCase{"ids_with_hash",
                 "Probe;eps';eps''\n#01;2,5;0,1\n#02;2,6;0,12\n",
                 Given().decimal_comma(),
                 {"refused 0: no material: 2 lines after the header began with #; if they are "
                  "data, give --comment=none"},
                 {"Probe"}},
        FileCase{"ids_with_hash_read",
                 "Probe;eps';eps''\n#01;2,5;0,1\n#02;2,6;0,12\n",
                 Given().decimal_comma().comments(""),
                 {"2: 2.5 0.1 | #01", "3: 2.6 0.12 | #02"},
                 {"Probe"}},
        FileCase{"spreadsheet_error_value",
                 "Probe;eps';eps''\nA;2.5;#DIV/0!\nB;2.6;0.1 # x\n",
                 {},
                 {"bad 2: eps'' is not a number: \"#DIV/0!\"" + expected_number,
                  "bad 3: eps'' is not a number: \"0.1 # x\"" + expected_number},
                 {"Probe"}},
        FileCase{"comment_with_semicolon", "# run 3; 20 C\n2.5 0.1\n", {}, {"2: 2.5 0.1"}, {}},
        // What spreadsheets add: a units row, rows of empty cells, a
        // separator after the last field.
        FileCase{"units_row", "f,eps',eps''\nHz,,\n1e9,2.5,0.1\n", {}, {"3: 2.5 0.1 | 1e9"}, {"f"}},
        FileCase{"units_row_of_dashes",
                 "f;eps';eps'';\n,-,-,\n;;;\n1e9;2.5;0.1;\n;;;\n",
                 {},
                 {"4: 2.5 0.1 | 1e9"},
                 {"f"}},
        FileCase{
            "a_units_row_only_under_the_header",
            "f,eps',eps''\n1e9,2.5,0.1\nHz,,\n",
            {},
            {"2: 2.5 0.1 | 1e9", "bad 3: eps' is missing: the field is empty" + expected_number},
            {"f"}},
        FileCase{"trailing_separator", "2.5,0.1,\n3,4,\n", {}, {"1: 2.5 0.1", "2: 3 4"}, {}},
        FileCase{"trailing_separator_not_on_every_line",
                 "Probe;eps';eps'';\nA;2.5;0.1\nB;2.6;0.2;\n",
                 {},
                 {"2: 2.5 0.1 | A", "3: 2.6 0.2 | B"},
                 {"Probe"}},
        FileCase{"german_spreadsheet",
                 "Probe;eps';eps''\nA;2,5;0,1\n",
                 Given().decimal_comma(),
                 {"2: 2.5 0.1 | A"},
                 {"Probe"}},
        // Thousands: 1.250 between ; may be 1.25 or 1250.
        FileCase{
            "thousands_unasked",
            "Probe;eps';eps''\nK-00;2.5;35\nK-01;1.250;35\n",
            {},
            {"2: 2.5 35 | K-00", "refused 3: eps' is \"1.250\": 1.25, or 1250" + thousands_ways},
            {"Probe"}},
        FileCase{"thousands_without_a_decimal_reading",
                 "Probe;eps';eps''\nK-01;35;1.234.567\n",
                 {},
                 {"refused 2: eps'' is \"1.234.567\": 1234567" + thousands_ways},
                 {"Probe"}},
        FileCase{"thousands_with_decimal_commas",
                 "Probe;eps';eps''\nK-01;1.250;35\nK-02;1.234,5;1.234.567\nK-03;1.25;0\n"
                 "K-04;12.34;0\n",
                 Given().decimal_comma(),
                 {"2: 1250 35 | K-01", "3: 1234.5 1.23457e+06 | K-02",
                  "bad 4: eps' is not a number: \"1.25\"; expected a decimal number with a "
                  "decimal comma, such as 2,5 or -1,2e-3; with --decimal-comma, numbers are "
                  "written 2,5",
                  "bad 5: eps' is not a number: \"12.34\"; expected a decimal number with a "
                  "decimal comma, such as 2,5 or -1,2e-3; with --decimal-comma, numbers are "
                  "written 2,5"},
                 {"Probe"}},
        // Groups of three digits, and nothing else: no exponent after them.
        FileCase{"thousands_before_an_exponent",
                 "Probe;eps';eps''\nK-01;1.234,e5;0\n",
                 Given().decimal_comma(),
                 {"bad 2: eps' is not a number: \"1.234,e5\"; expected a decimal number with a "
                  "decimal comma, such as 2,5 or -1,2e-3"},
                 {"Probe"}},
        // An empty field between semicolons is missing, not thousands.
        FileCase{"empty_field_between_semicolons",
                 "a;1;0\nb;;4\n",
                 {},
                 {"1: 1 0 | a", "bad 2: eps' is missing: the field is empty" + expected_number},
                 {"field1"}},
        FileCase{"thousands_as_decimals",
                 "Probe;eps';eps''\nK-01;1.250;35\n",
                 Given().decimal_point(),
                 {"2: 1.25 35 | K-01"},
                 {"Probe"}},
        FileCase{"full_stops_between_tabs", "1.250\t35\n", {}, {"1: 1.25 35"}, {}},
        FileCase{"leading_zero_is_no_thousands", "0.250;35\n", {}, {"1: 0.25 35"}, {}},
        // Between commas, decimal commas are quoted.
        FileCase{"quoted_decimal_commas",
                 "A,\"2,5\",\"0,1\"\n",
                 Given().decimal_comma(),
                 {"1: 2.5 0.1 | A"},
                 {"field1"}},
        // A Google Sheets export in a German locale quotes only fields
        // that hold a comma.
        FileCase{"quoted_decimal_commas_under_a_header",
                 "Probe,eps',eps''\nA,\"2,5\",\"0,1\"\nB,3,\"0,2\"\n",
                 Given().decimal_comma(),
                 {"2: 2.5 0.1 | A", "3: 3 0.2 | B"},
                 {"Probe"}},
        FileCase{"decimal_commas_between_blanks_after_a_name",
                 "A 2,5 0,1\n",
                 Given().decimal_comma(),
                 {"1: 2.5 0.1 | A"},
                 {"field1"}},
        FileCase{"decimal_commas_unasked",
                 "A;2,5;0,1\nB;3;4\n",
                 {},
                 {"bad 1: eps' is not a number: \"2,5\"; expected a decimal number with a full "
                  "stop, such as 2.5 or -1.2e-3; for numbers such as 2,5, give --decimal-comma",
                  "2: 3 4 | B"},
                 {"field1"}},
        FileCase{"full_stops_under_decimal_commas",
                 "2.5;1\n",
                 Given().decimal_comma(),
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
        FileCase{"decimal_commas_between_blanks_given",
                 "2,5 0,1\n",
                 Given().decimal_comma(),
                 {"1: 2.5 0.1"},
                 {}},
        FileCase{"one_decimal_comma",
                 "2,5\n",
                 {},
                 {"refused 1: \"2,5\" may be one number with a decimal comma, or fields between "
                  "commas; say which with --decimal-comma or --delimiter=,"},
                 {}},
        FileCase{"comma_separated_decimal_commas",
                 "2,5,0,1\n",
                 {},
                 {"refused 1: 4 numbers in the line (field 1: 2, field 2: 5, field 3: 0, field 4: "
                  "1); " +
                  by_field_numbers +
                  "; the fields are taken as separated by commas: for numbers such as 2,5, quote "
                  "them (\"2,5\") or separate the fields by ; or tabs, and give --decimal-comma"},
                 {}},
        // No word of decimal commas where no comma could be one.
        FileCase{"comma_separated_full_stops",
                 "PTFE,2.1,0.0004,1e9\n",
                 {},
                 {"refused 1: 3 numbers in the line (field 2: 2.1, field 3: 0.0004, field 4: "
                  "1e9); " +
                  by_field_numbers},
                 {}},
        // An integer as the last field has no field after it to be the
        // decimals of.
        FileCase{
            "comma_separated_integer_last",
            "2.1,0.0004,100\n",
            {},
            {"refused 1: 3 numbers in the line (field 1: 2.1, field 2: 0.0004, field 3: 100); " +
             by_field_numbers},
            {}},
        FileCase{"commas_given_as_the_delimiter",
                 "2,5,0,1\n",
                 Given().delimiter(','),
                 {"refused 1: 4 numbers in the line (field 1: 2, field 2: 5, field 3: 0, field 4: "
                  "1); " +
                  by_field_numbers},
                 {}},
        FileCase{"blank_separated_numbers_listed",
                 "PTFE 2.1 0.0004 1e9\n",
                 {},
                 {"refused 1: 3 numbers in the line (field 2: 2.1, field 3: 0.0004, field 4: "
                  "1e9); " +
                  by_field_numbers},
                 {}},
        FileCase{"comma_after_a_name_with_blanks",
                 "Probe 1, 2.5, 0.1\n",
                 {},
                 {"1: 2.5 0.1 | Probe 1"},
                 {"field1"}},
        FileCase{"semicolon_before_tabs",
                 "Probe; A\t2.5\t0.1\n",
                 {},
                 {"1: 2.5 0.1 | Probe; A"},
                 {"field1"}},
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
        FileCase{
            "byte_order_mark_on_line_2",
            "1 2\n\xef\xbb\xbf"
            "2.5 0.1\n",
            {},
            {"1: 1 2", "bad 2: eps' is not a number: \"\\xef\\xbb\\xbf2.5\"" + expected_number},
            {}},
        FileCase{"utf16",
                 std::string("\xff\xfe"
                             "1\0 \0"
                             "0\0",
                             8),
                 {},
                 {"refused 0: the input is UTF-16 text (little-endian); save it as UTF-8 or ANSI "
                  "text"},
                 {}},
        FileCase{"utf16_without_mark",
                 std::string("2\0.\0"
                             "5\0 \0"
                             "0\0.\0"
                             "1\0\n\0",
                             16),
                 {},
                 {"refused 0: the input is UTF-16 text (little-endian); save it as UTF-8 or ANSI "
                  "text"},
                 {}},
        FileCase{"utf16_big_endian_without_mark",
                 std::string("\0"
                             "2\0.\0"
                             "5\0 \0"
                             "0\0.\0"
                             "1\0\n",
                             16),
                 {},
                 {"refused 0: the input is UTF-16 text (big-endian); save it as UTF-8 or ANSI "
                  "text"},
                 {}},
        FileCase{"another_field_count",
                 "a 1 0\nb 3\nc 3 4 5\nd 3 4\n",
                 {},
                 {"1: 1 0 | a", "bad 2: 2 fields, but the first line has 3",
                  "bad 3: 4 fields, but the first line has 3", "4: 3 4 | d"},
                 {"field1"}},
        // A number on line 1 is a number, whatever its value: a typo
        // there is a bad line, never a header.
        FileCase{"numbers_out_of_range_on_line_1",
                 "1e999 2e999\n2.5 0.1\n",
                 {},
                 {"bad 1: eps' is out of range: \"1e999\"; expected a decimal number with a full "
                  "stop, between -1.79769e+308 and 1.79769e+308",
                  "2: 2.5 0.1"},
                 {}},
        FileCase{"nan_on_line_1",
                 "nan nan\n2.5 0.1\n",
                 {},
                 {"bad 1: eps' is not a number: \"nan\"" + expected_number, "2: 2.5 0.1"},
                 {}},
        FileCase{"inf_nan_on_line_1",
                 "Inf NaN\n2.5 0.1\n",
                 {},
                 {"bad 1: eps' is not a number: \"Inf\"" + expected_number, "2: 2.5 0.1"},
                 {}},
        // An id or a frequency is never taken for eps' by its place.
        FileCase{"three_numbers_unasked",
                 "1 2.5 0.1\n2 3 4\n",
                 {},
                 {"refused 1: 3 numbers in the line (field 1: 1, field 2: 2.5, field 3: 0.1); " +
                  by_field_numbers},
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
        FileCase{"columns_by_name_without_case",
                 "Z1 Z2\n2.5 0.1\n",
                 columns({"z1", "z2"}),
                 {"2: 2.5 0.1"},
                 {}},
        FileCase{"column_by_name_and_number_one_field",
                 "a,b,c\n1,2,3\n",
                 columns({"a", "1"}),
                 {"refused 1: --columns: \"a\" and \"1\" are the same field; eps' and eps'' are "
                  "two fields"},
                 {}},
        FileCase{"column_name_twice_in_the_header",
                 "a;A;b\n1;2;3\n",
                 columns({"a", "b"}),
                 {"refused 1: --columns: 2 fields named \"a\" in the header"},
                 {}},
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
        // Below a preamble, the header is the line that holds the names
        // given, however they are written, not the first line without a number.
        FileCase{"column_names_below_a_preamble",
                 "Sample: PTFE sheet\nDate: 2026-11-03\nFreq;Er;Loss\n1e9;2.1;0.0004\n",
                 columns({"er", "LOSS"}),
                 {"refused 1: --columns: no field named \"er\" in the header; line 3 looks like "
                  "the header: give --skip=2"},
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
                 "\"a,1,0\n\"b\"x,3,4\nc,3,4\n1,\"2\"\"\n",
                 {},
                 {"bad 1: a quoted field has no closing quote",
                  "bad 2: a quoted field goes on after its closing quote", "3: 3 4 | c",
                  "bad 4: a quoted field has no closing quote"},
                 {"field1"}},
        // What is left of a quoted field cut by a line end is no field.
        FileCase{"quote_inside_a_field",
                 "note,eps1,eps2\n\"first part\nx\",2.5,0.1\ny,2.6,0.2\n",
                 {},
                 {"bad 2: a quoted field has no closing quote",
                  "bad 3: a field holds a quote but does not start with one; a field with quotes "
                  "is quoted whole, as \"a \"\"b\"\"\"",
                  "4: 2.6 0.2 | y"},
                 {"note"}},
        FileCase{"given_delimiter",
                 "a|b c|1|0\n",
                 Given().delimiter('|'),
                 {"1: 1 0 | a, b c"},
                 {"field1", "field2"}},
        FileCase{"blank_runs_given",
                 "a;b 1 0\n",
                 Given().delimiter(blank_runs),
                 {"1: 1 0 | a;b"},
                 {"field1"}},
        // Carried names stay apart from the program's own and from each
        // other, without regard to case.
        FileCase{"header_names_taken_twice",
                 "x x eps1 eps2 file\n1 2 3 4 5\n",
                 {},
                 {"2: 3 4 | 1, 2, 5"},
                 {"x", "input_x", "input_file"}},
        FileCase{"names_apart_without_case",
                 "RH,N,eps1,eps2,a,A,a,input_a,input_n,n\n1,2,3,4,5,6,7,8,9,10\n",
                 {},
                 {"2: 3 4 | 1, 2, 5, 6, 7, 8, 9, 10"},
                 {"input_RH", "input_N", "a", "input_A", "input_a_2", "input_input_a",
                  "input_input_n", "input_n_2"}},
        FileCase{"header_only", "sample eps1 eps2\n", {}, {}, {"sample"}},
        FileCase{"blank_in_a_header_name",
                 "eps 1\teps 2\tname\n2.5\t0.1\tA\n",
                 {},
                 {"2: 2.5 0.1 | A"},
                 {"name"}},
        // An id written like a range or a date is no number.
        FileCase{"id_like_a_range", "1-2 2.5 0.1\n", {}, {"1: 2.5 0.1 | 1-2"}, {"field1"}},
        // A full stop before an exponent starts no group of thousands.
        FileCase{"exponent_after_a_full_stop",
                 "Sample;eps';eps''\nA;2.E00;1.E-1\n",
                 {},
                 {"2: 2 0.1 | A"},
                 {"Sample"}},
        // One of the program's own names beside a name of another style.
        FileCase{"own_name_beside_another", "eps1_0;eps''\n2.5;0.1\n", {}, {"2: 2.5 0.1"}, {}},
        // The message names the mark of the comment lines.
        FileCase{"ids_with_exclamation_mark",
                 "Probe;eps';eps''\n!01;2.5;0.1\n",
                 {},
                 {"refused 0: no material: 1 line after the header began with !; if they are "
                  "data, give --comment=none"},
                 {"Probe"}},
        // A comment in a preamble is no header, whatever names it holds.
        FileCase{"preamble_with_a_comment_of_names",
                 "Sample: PTFE sheet\n# columns: eps' eps''\nFreq;eps';eps''\n1e9;2.1;0.0004\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them +
                  "; its fields: Sample:, PTFE, sheet; line 3 looks like the header: give "
                  "--skip=2"},
                 {}},
        // Ten fields or numbers are listed whole, more end in "...".
        FileCase{"ten_numbers_listed",
                 "1 2 3 4 5 6 7 8 9 10\n",
                 {},
                 {"refused 1: 10 numbers in the line (field 1: 1, field 2: 2, field 3: 3, field 4: "
                  "4, field 5: 5, field 6: 6, field 7: 7, field 8: 8, field 9: 9, field 10: 10); " +
                  by_field_numbers},
                 {}},
        FileCase{"eleven_numbers_listed",
                 "1 2 3 4 5 6 7 8 9 10 11\n",
                 {},
                 {"refused 1: 11 numbers in the line (field 1: 1, field 2: 2, field 3: 3, field 4: "
                  "4, field 5: 5, field 6: 6, field 7: 7, field 8: 8, field 9: 9, field 10: 10, "
                  "...); " +
                  by_field_numbers},
                 {}},
        FileCase{"ten_header_fields_listed",
                 "a b c f g h j k m p\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them + "; its fields: a, b, c, f, g, h, j, k, m, p"},
                 {}},
        FileCase{"eleven_header_fields_listed",
                 "a b c f g h j k m p q\n",
                 {},
                 {"refused 1: the header does not say which fields are eps' and eps'' (eps': "
                  "none; eps'': none; loss tangent: none); " +
                  name_them + "; its fields: a, b, c, f, g, h, j, k, m, p, ..."},
                 {}}));

// The second - of standard input reads on where the first stopped, and
// after a refusal it has ended.
TEST(ReadRecords, ARefusedInputHasEnded) {
  std::istringstream in(
      std::string("\xff\xfe"
                  "1\0 \0"
                  "0\0\n\0"
                  "2\0 \0"
                  "3\0\n\0",
                  14));
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  // The refusal comes from the first call, before a record or a bad line, so a caller never gets
  // part of a file in the wrong encoding.
  EXPECT_EQ(reader.next(record, problem), RecordStatus::input_refused);
  // The end, and neither the same refusal again nor a reading of the bytes that are left. A caller
  // that loops until the end therefore stops even if it goes on after a refusal.
  EXPECT_EQ(reader.next(record, problem), RecordStatus::end);
}

// 4,000 repeats of a name in a 16 KB header: unique names, each no longer
// than its prefix and number make it.
TEST(ReadRecords, RepeatedNamesStayShort) {
  // The names are built up on one line that stays well below the 65536 characters a line may have,
  // so the test meets the renaming and not the length limit.
  std::string header;
  for (int i = 0; i < 4000; ++i) {
    header += "a,";
  }
  std::istringstream in(header + "eps1,eps2\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  // No data follows the header, so the first call gives the end. It is still needed before the
  // names are asked for, as it is what reads the header.
  EXPECT_EQ(reader.next(record, problem), RecordStatus::end);
  const std::vector<std::string>& names = reader.carried_names();
  // ASSERT, because the checks below index up to 3999 and would read past the end of a shorter
  // list. The two eps fields are not carried and so not counted.
  ASSERT_EQ(names.size(), 4000U);
  EXPECT_EQ(names[0], "a");
  EXPECT_EQ(names[1], "input_a");
  EXPECT_EQ(names[2], "input_a_2");
  // The first two names use no number, so from the third on the number equals the index: 2 for
  // names[2], 3999 for names[3999]. Putting input_ in front again for each repeat would also give
  // unique names, but the last would hold thousands of prefixes.
  EXPECT_EQ(names[3999], "input_a_3999");
}

// The warning for eps'' below 0 names the field to negate.
TEST(ReadRecords, ANegativeLossSaysHowToNegateIt) {
  // The frequency comes first so that the fields of eps' and eps'' are 2 and 3. With the two
  // alone, advice that always said 1,-2 would pass unnoticed.
  std::istringstream in("f Re(eps) Im(eps)\n1e9 2.5 -3.2\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  // ASSERT, because the warning is made from this record and would mean nothing if none had been
  // read.
  ASSERT_EQ(reader.next(record, problem), RecordStatus::record);
  // The value comes from the record and the field numbers from the layout the reader found. The
  // advice is in the form that columns takes: the row loss_negated gives {"1", "-2"} and turns
  // -3.2 into 3.2.
  EXPECT_EQ(reader.negative_loss_warning(record),
            "eps'' is below 0 (-3.2) and is taken as it is, a gain medium's; if the field is "
            "Im(eps) = -eps'', negate it with --columns=2,-3");
}

// A loss tangent gives eps'' = eps' * tan d, rounded once: 4.3 * 0.02 is
// the double nearest 0.086 (checked in the end-to-end test with mpmath).
TEST(ReadRecords, ALossTangentIsOneMultiplication) {
  std::istringstream in("Dk,Df\n4.3,0.02\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  ASSERT_EQ(reader.next(record, problem), RecordStatus::record);
  // The factors are named doubles, so the product below is taken from the nearest doubles to 4.3
  // and 0.02, which are also what the fields should be read as.
  const double real = 4.3;
  const double tangent = 0.02;
  // EXPECT_EQ compares doubles exactly, where EXPECT_DOUBLE_EQ would let a few units in the last
  // place pass. A second rounding on the way, even one that shows the same 6 digits, makes this
  // fail.
  EXPECT_EQ(record.base.imag(), real * tangent);
}

// A failed read after bytes without a line end refuses the input with the
// reason: those bytes may be half a line.
TEST(ReadRecords, AFailedReadAfterALineWithoutItsEndRefusesTheInput) {
  for (const std::string& text : {std::string("1 0\n2.5 0.1"), std::string("1 0\n")}) {
    FailingInput in(text);
    RecordReader reader(in, {});
    Record record;
    RecordProblem problem;
    EXPECT_EQ(reader.next(record, problem), RecordStatus::record) << text;
    EXPECT_EQ(reader.next(record, problem), RecordStatus::input_refused) << text;
    EXPECT_EQ(problem.line, 0U);
    // Compared with the library's own text for the error, because its wording differs between
    // systems.
    EXPECT_EQ(problem.text, std::generic_category().message(EIO));
    EXPECT_EQ(reader.next(record, problem), RecordStatus::end);
  }
}

// 65,536 characters are a line; one more is not.
TEST(ReadRecords, ALineOfTheLongestLengthIsRead) {
  // "2.5 0.1" has 7 characters, so 65529 blanks fill the line up to 65536; the line end is not
  // counted. Blanks after the last field are ignored, which leaves a plain pair of numbers.
  const std::string longest = "2.5 0.1" + std::string(65536 - 7, ' ');
  std::istringstream in(longest + "\n" + longest + " \n3 4\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  EXPECT_EQ(reader.next(record, problem), RecordStatus::record);
  EXPECT_EQ(reader.next(record, problem), RecordStatus::bad_line);
  EXPECT_EQ(problem.line, 2U);
  EXPECT_EQ(problem.text, "the line is longer than 65536 characters");
  EXPECT_EQ(reader.next(record, problem), RecordStatus::record);
  // The long line counts as one line, however it was read, so the numbers after it still match the
  // file.
  EXPECT_EQ(record.line, 3U);
}

TEST(ReadRecords, ALineBeyondTheLongestIsBadAndTheNextIsRead) {
  // Here the long line is the first. Read as text it holds no number and would be a header without
  // the names needed, which refuses the whole input; the length has to be checked before that, so
  // that only this line is lost.
  std::istringstream in(std::string(70000, 'x') + "\n1 0\n");
  RecordReader reader(in, {});
  Record record;
  RecordProblem problem;
  EXPECT_EQ(reader.next(record, problem), RecordStatus::bad_line);
  EXPECT_EQ(problem.line, 1U);
  EXPECT_EQ(problem.text, "the line is longer than 65536 characters");
  EXPECT_EQ(reader.next(record, problem), RecordStatus::record);
  EXPECT_EQ(record.line, 2U);
  // Nothing of the long line is left to come back as a further bad line.
  EXPECT_EQ(reader.next(record, problem), RecordStatus::end);
}

}  // namespace
}  // namespace permittivity
