#include "data/conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_output.hpp"
#include "data/data_writer.hpp"
#include "data/record_reader.hpp"
#include "data/row_settings.hpp"

namespace permittivity {
namespace {

// Inputs as strings, the run's rows, tables and messages as strings.
class ConversionOfInputs : public testing::Test {
 protected:
  InputResult read(const std::string& name, const std::string& contents) {
    std::istringstream in(contents);
    RecordReader reader(in, {});
    return conversion_.read(reader, name, name);
  }

  RowSettings settings_ = at_zero_only();
  std::ostringstream out_;
  std::ostringstream err_;
  StreamOutput rows_{out_};
  Conversion conversion_{Format::csv, settings_, out_, err_, rows_};

 private:
  static RowSettings at_zero_only() {
    RowSettings settings;
    settings.humidities = {0};
    return settings;
  }
};

// 3 - 4i is (2 - i)^2; its loss tangent is 4/3.
constexpr const char* rows_of_3_4 = ",3,4,0,3,4,1.33333,2,1\n";

TEST_F(ConversionOfInputs, WritesOneHeaderAndTheRowsOfEveryInputAfterItsMessages) {
  EXPECT_EQ(read("a.txt", "eps1 eps2\n3 4\nx 1\n"), InputResult::done);
  EXPECT_EQ(read("b.txt", "3 4\n"), InputResult::done);
  EXPECT_FALSE(conversion_.finish());
  EXPECT_EQ(out_.str(), std::string("file,line,eps1_0,eps2_0,rh,eps1,eps2,tan_delta,n,k\n") +
                            "a.txt,2" + rows_of_3_4 + "b.txt,1" + rows_of_3_4);
  EXPECT_EQ(err_.str(),
            "permittivity: a.txt:3: eps' is not a number: \"x\"; expected a decimal number with a "
            "full stop, such as 2.5 or -1.2e-3\n"
            "permittivity: 1 line could not be read\n");
}

TEST_F(ConversionOfInputs, ShowsTwentyMessagesAboutTheLinesOfAnInputThenTheirCount) {
  std::string lines = "3 4\n";
  for (int i = 0; i < 25; ++i) {
    lines += "x 1\n";
  }
  EXPECT_EQ(read("a.txt", lines), InputResult::done);
  EXPECT_FALSE(conversion_.finish());
  const std::string messages = err_.str();
  std::size_t message_count = 0;
  for (std::size_t at = messages.find("permittivity: a.txt:"); at != std::string::npos;
       at = messages.find("permittivity: a.txt:", at + 1)) {
    ++message_count;
  }
  EXPECT_EQ(message_count, 20 + 1);  // and the count of the rest
  EXPECT_NE(messages.find("permittivity: a.txt:21: "), std::string::npos);
  EXPECT_EQ(messages.find("permittivity: a.txt:22: "), std::string::npos);
  EXPECT_NE(messages.find("permittivity: a.txt: 5 lines more could not be read\n"
                          "permittivity: 25 lines could not be read\n"),
            std::string::npos);
}

std::string bad_lines(int count) {
  std::string lines = "3 4\n";
  for (int i = 0; i < count; ++i) {
    lines += "x 1\n";
  }
  return lines;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(ConversionOfInputs, ShowsExactlyTwentyBadLinesWithoutACountOfNone) {
  EXPECT_EQ(read("a.txt", bad_lines(20)), InputResult::done);
  EXPECT_FALSE(conversion_.finish());
  EXPECT_EQ(occurrences(err_.str(), "permittivity: a.txt:"), 20U);
  EXPECT_EQ(err_.str().find("more could not be read"), std::string::npos);
}

// 50 inputs of 21 bad lines: 100 messages about lines in the run, then one
// count for each input.
TEST_F(ConversionOfInputs, ShowsAHundredMessagesAboutLinesInARun) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(read("f" + std::to_string(i) + ".txt", bad_lines(21)), InputResult::done);
  }
  EXPECT_FALSE(conversion_.finish());
  const std::string messages = err_.str();
  EXPECT_EQ(occurrences(messages, ": eps' is not a number"), 100U);
  EXPECT_NE(messages.find("permittivity: f4.txt:21: "), std::string::npos);
  EXPECT_EQ(messages.find("permittivity: f5.txt:2: "), std::string::npos);
  EXPECT_NE(messages.find("permittivity: f4.txt: 1 line more could not be read\n"
                          "permittivity: f5.txt: 21 lines could not be read\n"),
            std::string::npos);
  EXPECT_EQ(occurrences(messages, "\n"), 100U + 50 + 1);
  EXPECT_NE(messages.find("permittivity: 1050 lines could not be read\n"), std::string::npos);
}

// eps'' below 0 is computed as given: one warning for the first such line
// of each input, the count at the end, and the run succeeds.
TEST_F(ConversionOfInputs, WarnsOfANegativeLossOncePerInput) {
  EXPECT_EQ(read("a.txt", "3 -4\n3 4\n3 -4\n"), InputResult::done);
  EXPECT_EQ(read("b.txt", "3 4\n3 -4\n"), InputResult::done);
  EXPECT_TRUE(conversion_.finish());
  const std::string warning =
      ": eps'' is below 0 (-4) and is taken as it is, a gain medium's; if the field is Im(eps) "
      "= -eps'', negate it with --columns=1,-2\n";
  EXPECT_EQ(err_.str(), "permittivity: a.txt:1" + warning + "permittivity: b.txt:2" + warning +
                            "permittivity: 3 lines had eps'' below 0, taken as it was\n");
  // 3 + 4i is (2 + i)^2: n'' is -1.
  EXPECT_NE(out_.str().find("a.txt,1,3,-4,0,3,-4,-1.33333,2,-1\n"), std::string::npos);
}

TEST_F(ConversionOfInputs, RefusesAnInputWhoseCarriedFieldsAreNotTheFirstInputs) {
  EXPECT_EQ(read("a.txt", "name eps1 eps2\nA 3 4\n"), InputResult::done);
  EXPECT_EQ(read("b.txt", "3 4\n"), InputResult::failed);
  EXPECT_EQ(read("c.txt", "id,eps1,eps2,note\nC,3,4,x\n"), InputResult::failed);
  EXPECT_TRUE(conversion_.finish());
  EXPECT_EQ(err_.str(),
            "permittivity: b.txt: its fields other than eps' and eps'' (none) are not those of the "
            "first input; read it in a run of its own\n"
            "permittivity: c.txt: its fields other than eps' and eps'' (id, note) are not those of "
            "the first input; read it in a run of its own\n");
}

// A typo on line 1 says nothing of the layout: the header has the fields of
// the line after it.
TEST_F(ConversionOfInputs, TakesTheHeaderFromTheFirstLineThatGivesAMaterial) {
  EXPECT_EQ(read("a.txt", "1\nA 3 4\n"), InputResult::done);
  EXPECT_FALSE(conversion_.finish());
  EXPECT_EQ(out_.str(), std::string("file,line,field1,eps1_0,eps2_0,rh,eps1,eps2,tan_delta,n,k\n") +
                            "a.txt,2,A" + rows_of_3_4);
  EXPECT_EQ(err_.str(),
            "permittivity: a.txt:1: 1 number in the line; expected eps' and eps''\n"
            "permittivity: 1 line could not be read\n");
}

// A pipe's output: each piece is given whole or fails; the test's pipe
// fails an empty piece, so that a writer that would give it ends.
class PipeOutput : public BlockOutput {
 public:
  static constexpr std::size_t piece_size = 100;
  [[nodiscard]] bool write(std::string_view block, std::ostream& /*err*/) override {
    pieces.emplace_back(block);
    return !block.empty();
  }
  [[nodiscard]] std::size_t largest_piece() const override { return piece_size; }
  std::vector<std::string> pieces;
};

// Materials of 11 rows (about 330 bytes) through pieces of 100 bytes: pieces
// of whole rows, each of at most 100 bytes, that together are the rows of a
// stream.
TEST(ConversionOnAPipe, GivesPiecesOfWholeRowsNoLargerThanAPipeTakesWhole) {
  RowSettings settings;
  settings.humidities = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const std::string materials = "3 4\n1 0\n3 4\n";
  std::ostringstream streamed;
  std::ostringstream err;
  StreamOutput stream(streamed);
  PipeOutput pipe;
  for (BlockOutput* output : std::initializer_list<BlockOutput*>{&stream, &pipe}) {
    Conversion conversion(Format::csv, settings, streamed, err, *output);
    std::istringstream in(materials);
    RecordReader reader(in, {});
    EXPECT_EQ(conversion.read(reader, "a.txt", "a.txt"), InputResult::done);
    EXPECT_TRUE(conversion.finish());
  }
  EXPECT_EQ(err.str(), "");
  std::string piped;
  for (const std::string& piece : pipe.pieces) {
    EXPECT_FALSE(piece.empty());
    EXPECT_LE(piece.size(), PipeOutput::piece_size);
    EXPECT_EQ(piece.back(), '\n');
    piped += piece;
  }
  EXPECT_EQ(piped, streamed.str());
}

// An output that takes at most `largest` bytes a write, as a pipe takes
// PIPE_BUF whole: it keeps each piece it was given.
class PieceOutput : public BlockOutput {
 public:
  explicit PieceOutput(std::size_t largest) : largest_(largest) {}
  [[nodiscard]] bool write(std::string_view block, std::ostream& /*err*/) override {
    pieces.emplace_back(block);
    return true;
  }
  [[nodiscard]] std::size_t largest_piece() const override { return largest_; }
  std::vector<std::string> pieces;

 private:
  std::size_t largest_;
};

// Pieces of whole materials where they fit (11 rows each), of whole rows
// where a material does not, and a row longer than a piece alone and whole.
TEST(DataWriterPieces, EndOnMaterialsWhereTheyFitElseOnRows) {
  RowSettings settings;
  settings.digits = 6;
  std::ostringstream err;
  for (const std::size_t largest : {std::size_t{4096}, std::size_t{300}, std::size_t{20}}) {
    PieceOutput output(largest);
    DataWriter writer(output, err, DataFormat::tsv, settings);
    ASSERT_TRUE(writer.header({"name"}));
    Record record;
    record.base = {3, 4};
    std::string whole;
    for (int line = 1; line <= 40; ++line) {
      record.line = static_cast<std::size_t>(line);
      record.carried = {std::string(static_cast<std::size_t>(line), 'n')};
      ASSERT_TRUE(writer.rows("a.txt", record));
    }
    ASSERT_TRUE(writer.flush());
    for (const std::string& piece : output.pieces) {
      whole += piece;
      ASSERT_FALSE(piece.empty());
      EXPECT_EQ(piece.back(), '\n') << "a piece of whole rows";
      const auto rows = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
      if (piece.size() > largest) {
        EXPECT_EQ(rows, 1U) << "only a row longer than a piece stands alone";
      } else if (largest == 4096 && piece.find("file\t") != 0) {
        EXPECT_EQ(rows % 11, 0U) << "whole materials where they fit";
      }
    }
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1 + 40 * 11);
    EXPECT_GT(output.pieces.size(), 2U);
  }
}

// At a terminal, a text field's controls show as escapes, in names too.
TEST(DataWriterText, EscapedForATerminalRawElsewhere) {
  for (const bool escaped : {false, true}) {
    RowSettings settings;
    settings.digits = 6;
    settings.humidities = {0};
    settings.escaped_text_fields = escaped;
    std::ostringstream out;
    std::ostringstream err;
    StreamOutput output(out);
    DataWriter writer(output, err, DataFormat::tsv, settings);
    ASSERT_TRUE(writer.header({"name\x1b[2J"}));
    Record record;
    record.line = 2;
    record.base = {3, 4};
    record.carried = {"\x1b]52;c;cm0=\x07"};
    ASSERT_TRUE(writer.rows("\x9b.txt", record));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(out.str(),
              escaped
                  ? "file\tline\tname\\x1b[2J\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n"
                    "\\x9b.txt\t2\t\\x1b]52;c;cm0=\\x07\t3\t4\t0\t3\t4\t1.33333\t2\t1\n"
                  : "file\tline\tname\x1b[2J\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n"
                    "\x9b.txt\t2\t\x1b]52;c;cm0=\x07\t3\t4\t0\t3\t4\t1.33333\t2\t1\n");
  }
}

// At a terminal each material's rows show as soon as they are made, as its
// line is typed; elsewhere they wait in the buffer for more.
TEST(DataWriterRows, ShownAtATerminalAtOnceHeldElsewhere) {
  for (const bool at_terminal : {false, true}) {
    RowSettings settings;
    settings.digits = 6;
    settings.humidities = {0};
    std::ostringstream out;
    std::ostringstream err;
    StreamOutput output(out, at_terminal);
    DataWriter writer(output, err, DataFormat::tsv, settings);
    ASSERT_TRUE(writer.header(std::vector<std::string>{}));
    Record record;
    record.line = 1;
    record.base = {3, 4};
    ASSERT_TRUE(writer.rows("a.txt", record));
    EXPECT_EQ(out.str(),
              "file\tline\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n" +
                  std::string(at_terminal ? "a.txt\t1\t3\t4\t0\t3\t4\t1.33333\t2\t1\n" : ""))
        << "at a terminal: " << at_terminal;
  }
}

}  // namespace
}  // namespace permittivity
