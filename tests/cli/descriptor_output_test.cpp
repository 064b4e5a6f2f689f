#include "descriptor_output.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace permittivity {
namespace {

// A regular file that takes `limit` bytes in all, then fails the write that
// goes past it with EFBIG, as `ulimit -f` makes it (SIGXFSZ ignored).
class LimitedFile : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device entropy;
    path_ = std::filesystem::temp_directory_path() /
            ("permittivity-block-output-" + std::to_string(entropy()));
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous_limit_), 0);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &previous_limit_);
    std::signal(SIGXFSZ, previous_signal_);
    std::filesystem::remove(path_);
  }

  // Writes `blocks` to the file, limited to `limit` bytes; returns what the
  // file holds then, and whether every write went through.
  std::pair<std::string, bool> write_limited(const std::vector<std::string>& blocks, rlim_t limit) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    const rlimit limited{limit, previous_limit_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
    DescriptorOutput output(fileno(file));
    bool all_written = true;
    for (const std::string& block : blocks) {
      if (!output.write(block, err_)) {
        all_written = false;
        break;
      }
    }
    setrlimit(RLIMIT_FSIZE, &previous_limit_);
    std::fclose(file);
    std::ifstream written(path_, std::ios::binary);
    std::ostringstream contents;
    contents << written.rdbuf();
    return {contents.str(), all_written};
  }

  std::ostringstream err_;

 private:
  std::filesystem::path path_;
  rlimit previous_limit_{};
  void (*previous_signal_)(int) = nullptr;
};

// At every limit within the second block the file ends where the first one
// ends: the second is taken back whole, and the failure is told once.
TEST_F(LimitedFile, AFailedWriteLeavesTheBlocksBeforeIt) {
  const std::string first(100, 'a');
  const std::string second = std::string(299, 'b') + '\n';
  for (rlim_t limit = first.size(); limit < first.size() + second.size(); ++limit) {
    err_.str("");
    const auto [written, all_written] = write_limited({first, second}, limit);
    EXPECT_FALSE(all_written);
    EXPECT_EQ(written, first) << "limit " << limit;
    EXPECT_EQ(err_.str(), "permittivity: cannot write the output: File too large\n");
  }
  const auto [written, all_written] = write_limited({first, second}, first.size() + second.size());
  EXPECT_TRUE(all_written);
  EXPECT_EQ(written, first + second);
}

}  // namespace
}  // namespace permittivity
