#include "program.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exit_status.hpp"
#include "full_disk_buffer.hpp"

namespace permittivity {
namespace {

// Inputs as files in a folder of their own.
class Program : public testing::Test {
 protected:
  void SetUp() override {
    // A folder of this run's own: two runs of the suite at once, on one
    // machine, must not share one, nor remove each other's.
    std::random_device entropy;
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {  // a parameterised test's name holds a "/"
      c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '-';
    }
    do {
      folder_ = std::filesystem::temp_directory_path() /
                ("permittivity-test-" + name + "-" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, const std::string& contents) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  int run_with(Options options) {
    options_ = std::move(options);
    return run(options_, out_, err_);
  }

  std::filesystem::path folder_;
  Options options_;
  std::ostringstream out_;
  std::ostringstream err_;
};

Options data(Format format, std::vector<std::string> files) {
  Options options;
  options.format = format;
  options.digits = 6;
  options.humidities = {0, 100};
  options.files = std::move(files);
  return options;
}

const std::string tsv_header =
    "material\teps'(0)\teps''(0)\trel.humidity[%]\teps'\teps''\tn'\tn''\n";

// For 1 - i*0 at 100 %: 2.78 - i*1.05, whose root is 1.69583 - i*0.309583;
// for 3 - i*4: the root 2 - i at 0 %; at 100 %, 4.78 - i*5.05, |eps| =
// 6.95348, n' = sqrt((6.95348 + 4.78) / 2) = 2.42214, n'' = 5.05 / (2 n').
const std::string rows_1_0 =
    "\t1\t0\t0\t1\t0\t1\t0\n"
    "\t1\t0\t100\t2.78\t1.05\t1.69583\t0.309583\n";
const std::string rows_3_4 =
    "\t3\t4\t0\t3\t4\t2\t1\n"
    "\t3\t4\t100\t4.78\t5.05\t2.42214\t1.04247\n";

std::string numbered(int material, const std::string& rows) {
  std::string numbered_rows;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);) {
    numbered_rows += std::to_string(material) + line + '\n';
  }
  return numbered_rows;
}

TEST_F(Program, TsvHasOneHeaderAndNumbersTheMaterialsOverAllFiles) {
  const std::string first = file("first.txt", "1 0\n3\n4\n");
  const std::string second = file("second.txt", "\xef\xbb\xbf  1\t0");
  EXPECT_EQ(run_with(data(Format::tsv, {first, second})), exit_ok);
  EXPECT_EQ(out_.str(),
            tsv_header + numbered(1, rows_1_0) + numbered(2, rows_3_4) + numbered(3, rows_1_0));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Program, CsvSeparatesByCommas) {
  EXPECT_EQ(run_with(data(Format::csv, {file("one.txt", "3 4")})), exit_ok);
  EXPECT_EQ(out_.str(),
            "material,eps'(0),eps''(0),rel.humidity[%],eps',eps'',n',n''\n"
            "1,3,4,0,3,4,2,1\n"
            "1,3,4,100,4.78,5.05,2.42214,1.04247\n");
}

struct BadInputCase {
  const char* contents;
  int materials_written;  // of 1 - i*0, before the bad value
  std::string message;    // after "permittivity: NAME"
};

void PrintTo(const BadInputCase& bad, std::ostream* os) {
  *os << testing::PrintToString(bad.contents);
}

class ProgramBadInput : public Program, public testing::WithParamInterface<BadInputCase> {};

// The rows already written stay; the rest of that input is skipped, the
// next input is still read, and the run fails.
TEST_P(ProgramBadInput, NamesTheInputAndTheLineAndGoesOn) {
  const std::string bad = file("samples.txt", GetParam().contents);
  const std::string good = file("good.txt", "3 4\n");
  EXPECT_EQ(run_with(data(Format::tsv, {bad, good})), exit_failure);
  std::string expected = tsv_header;
  for (int material = 1; material <= GetParam().materials_written; ++material) {
    expected += numbered(material, rows_1_0);
  }
  EXPECT_EQ(out_.str(), expected + numbered(GetParam().materials_written + 1, rows_3_4));
  EXPECT_EQ(err_.str(), "permittivity: " + bad + GetParam().message + '\n');
}

const std::string expected_number =
    "; expected a decimal number with a full stop, such as 2.5 or -1.2e-3";

INSTANTIATE_TEST_SUITE_P(
    Inputs, ProgramBadInput,
    testing::Values(
        BadInputCase{"1 0\n1 0\n\n3 abc\n1 0\n", 2,
                     ":4: eps'' is not a number: \"abc\"" + expected_number},
        BadInputCase{"1 0\n1,5 0\n", 1, ":2: eps' is not a number: \"1,5\"" + expected_number},
        // An odd count: the second value is missing where the input ended.
        BadInputCase{"1 0\n1 0\n7\n", 2,
                     ":3: eps'' is missing: the input ended before it" + expected_number},
        BadInputCase{"1 0 1e999 0", 1,
                     ":1: eps' is out of range: \"1e999\"; expected a decimal number with a "
                     "full stop, between -1.79769e+308 and 1.79769e+308"},
        BadInputCase{"\xff\xfe"
                     "1\0 \0",
                     0,
                     ": the input is UTF-16 text (little-endian); save it as UTF-8 or ANSI text"}));

TEST_F(Program, AnEmptyInputHasNoMaterials) {
  EXPECT_EQ(run_with(data(Format::tsv, {file("empty.txt", " \n\n")})), exit_ok);
  EXPECT_EQ(out_.str(), tsv_header);
}

TEST_F(Program, AFileThatCannotBeOpenedOrReadGetsTheSystemsReason) {
  const std::string missing = (folder_ / "missing.txt").string();
  const std::string good = file("good.txt", "1 0");
  EXPECT_EQ(run_with(data(Format::tsv, {missing, good, folder_.string()})), exit_failure);
  EXPECT_EQ(out_.str(), tsv_header + numbered(1, rows_1_0));
  std::string expected = "permittivity: " + missing + ": " + std::strerror(ENOENT) + '\n';
#ifndef _WIN32
  // A folder opens, and its reading fails.
  expected += "permittivity: " + folder_.string() + ": " + std::strerror(EISDIR) + '\n';
#else
  expected += "permittivity: " + folder_.string() + ": " + std::strerror(EACCES) + '\n';
#endif
  EXPECT_EQ(err_.str(), expected);
}

const std::string table_header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

// With files the table has no prompt, and each file the table of its first
// material, at the humidities asked for.
TEST_F(Program, TheTableOfEachFile) {
  Options options;
  options.humidities = {100};
  options.files = {file("a.txt", "1 0 and what follows"), file("b.txt", "abc"),
                   file("c.txt", "3\n4")};
  EXPECT_EQ(run_with(options), exit_failure);
  EXPECT_EQ(out_.str(), "\neps = 1 - i * 0\n" + table_header +
                            "100\t\t2.78\t1.05\t\t1.69583\t0.309583\n" + "\neps = 3 - i * 4\n" +
                            table_header + "100\t\t4.78\t5.05\t\t2.42214\t1.04247\n");
  EXPECT_EQ(err_.str(), "permittivity: " + options_.files[1] + ":1: eps' is not a number: \"abc\"" +
                            expected_number + '\n');
}

class ProgramLostOutput : public Program, public testing::WithParamInterface<int> {};

// Rows beyond what the output takes are lost, and so the run ends with the
// reason, or without one where the system gave none: strtod's ERANGE from
// reading 1e-400 is not the write's.
TEST_P(ProgramLostOutput, EndsTheRunWithTheReason) {
  std::string many;
  for (int i = 0; i < 20000; ++i) {
    many += "1e-400 0\n";
  }
  FullDiskBuffer disk(100000, GetParam());
  std::ostream out(&disk);
  const Options options = data(Format::tsv, {file("many.txt", many), file("more.txt", "1 0")});
  EXPECT_EQ(run(options, out, err_), exit_failure);
  EXPECT_EQ(err_.str(),
            std::string("permittivity: cannot write the output: ") +
                (GetParam() != 0 ? std::strerror(GetParam()) : "the output stream failed") + '\n');
}

INSTANTIATE_TEST_SUITE_P(Reasons, ProgramLostOutput, testing::Values(ENOSPC, 0));

}  // namespace
}  // namespace permittivity
