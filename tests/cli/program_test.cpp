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

const std::string expected_number =
    "; expected a decimal number with a full stop, such as 2.5 or -1.2e-3";

Options data(Format format, std::vector<std::string> files) {
  Options options;
  options.format = format;
  options.digits = 6;
  options.humidities = {0, 100};
  options.files = std::move(files);
  return options;
}

const std::string tsv_header = "file\tline\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n";

// For 1 - i*0 at 100 %: 2.78 - i*1.05, tan delta 1.05 / 2.78 = 0.377698, and
// the root 1.69583 - i*0.309583; for 3 - i*4: tan delta 4/3 and the root
// 2 - i at 0 %; at 100 %, 4.78 - i*5.05, tan delta 1.05649, |eps| =
// 6.95348, n' = sqrt((6.95348 + 4.78) / 2) = 2.42214, n'' = 5.05 / (2 n').
const std::string rows_1_0 =
    "1\t0\t0\t1\t0\t0\t1\t0\n"
    "1\t0\t100\t2.78\t1.05\t0.377698\t1.69583\t0.309583\n";
const std::string rows_3_4 =
    "3\t4\t0\t3\t4\t1.33333\t2\t1\n"
    "3\t4\t100\t4.78\t5.05\t1.05649\t2.42214\t1.04247\n";

// The rows of one material, each after its file, line and carried fields.
std::string from(const std::string& where, const std::string& rows) {
  std::string placed;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);) {
    placed += where + '\t' + line + '\n';
  }
  return placed;
}

TEST_F(Program, TsvHasOneHeaderAndTheFileAndLineOfEachMaterial) {
  const std::string first = file("first.txt", "1 0\n\n# a comment\n3 4\n");
  const std::string second = file("second.txt", "\xef\xbb\xbf  1\t0");
  EXPECT_EQ(run_with(data(Format::tsv, {first, second})), exit_ok);
  EXPECT_EQ(out_.str(), tsv_header + from(first + "\t1", rows_1_0) + from(first + "\t4", rows_3_4) +
                            from(second + "\t1", rows_1_0));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Program, CsvSeparatesByCommasAndQuotesWhatHoldsOne) {
  const std::string name = file("one, two.txt", "3 4");
  EXPECT_EQ(run_with(data(Format::csv, {name})), exit_ok);
  EXPECT_EQ(out_.str(),
            "file,line,eps1_0,eps2_0,rh,eps1,eps2,tan_delta,n,k\n"
            "\"" +
                name +
                "\",1,3,4,0,3,4,1.33333,2,1\n"
                "\"" +
                name + "\",1,3,4,100,4.78,5.05,1.05649,2.42214,1.04247\n");
}

// With decimal commas, csv separates by ; as the spreadsheets of those
// locales read it.
TEST_F(Program, DecimalCommasInAndOut) {
  Options options = data(Format::csv, {file("probe.csv", "Probe;eps1;eps2\nA;3,0;4\n")});
  options.decimal_comma = options.records.decimal_comma = true;
  EXPECT_EQ(run_with(options), exit_ok);
  EXPECT_EQ(out_.str(), "file;line;Probe;eps1_0;eps2_0;rh;eps1;eps2;tan_delta;n;k\n" +
                            options_.files[0] + ";2;A;3;4;0;3;4;1,33333;2;1\n" + options_.files[0] +
                            ";2;A;3;4;100;4,78;5,05;1,05649;2,42214;1,04247\n");
}

TEST_F(Program, CarriedFieldsComeUnderTheirNames) {
  const std::string samples =
      file("samples.csv", "sample,frequency,e',e''\nPTFE,1e9,1,0\n\"3, \"\"B\"\"\",2e9,3,4\n");
  EXPECT_EQ(run_with(data(Format::tsv, {samples})), exit_ok);
  EXPECT_EQ(out_.str(),
            "file\tline\tsample\tfrequency\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n" +
                from(samples + "\t2\tPTFE\t1e9", rows_1_0) +
                from(samples + "\t3\t\"3, \"\"B\"\"\"\t2e9", rows_3_4));
}

// A bad line costs that line only: the lines after it are read, the other
// inputs too, and the run fails with the count.
TEST_F(Program, ABadLineIsSkippedAndTheRestRead) {
  const std::string bad = file("samples.txt", "1 0\n3 abc\n\n1 0 7\nNaN 1\n3 4\n");
  const std::string good = file("good.txt", "3 4\n");
  EXPECT_EQ(run_with(data(Format::tsv, {bad, good})), exit_failure);
  EXPECT_EQ(out_.str(), tsv_header + from(bad + "\t1", rows_1_0) + from(bad + "\t6", rows_3_4) +
                            from(good + "\t1", rows_3_4));
  EXPECT_EQ(err_.str(), "permittivity: " + bad + ":2: eps'' is not a number: \"abc\"" +
                            expected_number + "\npermittivity: " + bad +
                            ":4: 3 fields, but the first line has 2\n" + "permittivity: " + bad +
                            ":5: eps' is not a number: \"NaN\"" + expected_number +
                            "\npermittivity: 3 lines could not be read\n");
}

TEST_F(Program, PastTwentyMessagesAnInputsBadLinesAreCounted) {
  std::string contents = "1 0\n";
  for (int i = 0; i < 25; ++i) {
    contents += "x 0\n";
  }
  const std::string bad = file("bad.txt", contents + "3 4\n");
  EXPECT_EQ(run_with(data(Format::tsv, {bad, file("more.txt", "x 1\n1 0\n")})), exit_failure);
  const std::string err = err_.str();
  const std::string message = "permittivity: " + bad + ":3: eps' is not a number: \"x\"";
  EXPECT_EQ(err.find(message), err.find('\n') + 1) << err;
  EXPECT_NE(err.find("permittivity: " + bad + ":21: eps'"), std::string::npos);
  EXPECT_EQ(err.find("permittivity: " + bad + ":22: eps'"), std::string::npos);
  EXPECT_NE(err.find("permittivity: " + bad + ": 5 lines more could not be read\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("more.txt:1: eps' is not a number: \"x\""), std::string::npos);
  EXPECT_EQ(err.substr(err.rfind("permittivity:")), "permittivity: 26 lines could not be read\n");
}

// The rows of every input stand under one header: an input with other
// fields than the first is refused, not mixed in.
TEST_F(Program, InputsWithOtherFieldsThanTheFirstAreRefused) {
  const std::string named = file("named.txt", "name eps1 eps2\nA 1 0\n");
  const std::string bare = file("bare.txt", "3 4\n");
  EXPECT_EQ(run_with(data(Format::tsv, {named, bare, named})), exit_failure);
  EXPECT_EQ(out_.str(), "file\tline\tname\teps1_0\teps2_0\trh\teps1\teps2\ttan_delta\tn\tk\n" +
                            from(named + "\t2\tA", rows_1_0) + from(named + "\t2\tA", rows_1_0));
  EXPECT_EQ(err_.str(), "permittivity: " + bare +
                            ": its fields other than eps' and eps'' (none) are not those of the "
                            "first input; read it in a run of its own\n");
}

TEST_F(Program, InputsWithoutMaterialsHaveTheHeaderAlone) {
  EXPECT_EQ(run_with(data(Format::tsv, {file("empty.txt", " \n\n"), file("header.txt", "eps1 eps2\n")})),
            exit_ok);
  EXPECT_EQ(out_.str(), tsv_header);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(Program, AFileThatCannotBeOpenedOrReadGetsTheSystemsReason) {
  const std::string missing = (folder_ / "missing.txt").string();
  const std::string good = file("good.txt", "1 0");
  EXPECT_EQ(run_with(data(Format::tsv, {missing, good, folder_.string()})), exit_failure);
  EXPECT_EQ(out_.str(), tsv_header + from(good + "\t1", rows_1_0));
  std::string expected = "permittivity: " + missing + ": " + std::strerror(ENOENT) + '\n';
#ifndef _WIN32
  // A folder opens, and its reading fails.
  expected += "permittivity: " + folder_.string() + ": " + std::strerror(EISDIR) + '\n';
#else
  expected += "permittivity: " + folder_.string() + ": " + std::strerror(EACCES) + '\n';
#endif
  EXPECT_EQ(err_.str(), expected);
}

// errno says nothing after a call that succeeded: left at EBADF by an
// earlier one, it does not make an open output look closed.
TEST_F(Program, AnOpenOutputIsOpenWhateverErrnoHolds) {
  const std::string one = file("one.txt", "1 0");
  errno = EBADF;
  EXPECT_EQ(run_with(data(Format::tsv, {one})), exit_ok);
  EXPECT_EQ(out_.str(), tsv_header + from(one + "\t1", rows_1_0));
  EXPECT_EQ(err_.str(), "");
}

const std::string table_header =
    "eps' - i *eps''         n' - i*n'':\n"
    "rel.humidity[%]\teps'\teps''\t\tn'\tn''\n";

// With files the table has no prompt, and every line its table, after a
// line that says where it comes from; the echo keeps six digits however few
// the table has.
TEST_F(Program, TheTableOfEachLineOfEachFile) {
  Options options;
  options.humidities = {100};
  options.digits = 3;
  options.files = {file("a.txt", "sample eps' eps''\nPTFE 1 0\nbad abc 1\n\"B 2\" 3.14159 4\n"),
                   file("b.txt", "3 4")};
  EXPECT_EQ(run_with(options), exit_failure);
  EXPECT_EQ(out_.str(), options_.files[0] + ":2: PTFE\n\neps = 1 - i * 0\n" + table_header +
                            "100\t\t2.78\t1.05\t\t1.7\t0.31\n\n" + options_.files[0] +
                            ":4: B 2\n\neps = 3.14159 - i * 4\n" + table_header +
                            "100\t\t4.92\t5.05\t\t2.45\t1.03\n\n" + options_.files[1] +
                            ":1:\n\neps = 3 - i * 4\n" + table_header +
                            "100\t\t4.78\t5.05\t\t2.42\t1.04\n");
  EXPECT_EQ(err_.str(), "permittivity: " + options_.files[0] + ":3: eps' is not a number: \"abc\"" +
                            expected_number + "\npermittivity: 1 line could not be read\n");
}

class ProgramLostOutput : public Program, public testing::WithParamInterface<int> {};

// Rows beyond what the output takes are lost, and so the run ends with the
// reason, or without one where the system gave none: an ERANGE left in errno
// before the write (by reading 1e-400 with some C libraries) is not the write's.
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

// The header fits and the rows that wait for the end of the run do not:
// they are lost as well, and the run fails.
TEST_F(Program, RowsLostAtTheEndOfTheRunEndItWithTheReason) {
  FullDiskBuffer disk(tsv_header.size() + 10);
  std::ostream out(&disk);
  EXPECT_EQ(run(data(Format::tsv, {file("one.txt", "1 0\n")}), out, err_), exit_failure);
  EXPECT_EQ(err_.str(),
            std::string("permittivity: cannot write the output: ") + std::strerror(ENOSPC) + '\n');
  EXPECT_EQ(disk.written().substr(0, tsv_header.size()), tsv_header);
}

}  // namespace
}  // namespace permittivity
