// Where the data formats' rows go, a block at a time; every block ends with
// a material's last row, so that what reaches the reader is whole rows.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace permittivity {

class BlockOutput {
 public:
  BlockOutput() = default;
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;
  BlockOutput(BlockOutput&&) = delete;
  BlockOutput& operator=(BlockOutput&&) = delete;
  virtual ~BlockOutput() = default;

  // Writes the whole block; when that fails, says why in one line on `err`
  // (but for a closed pipe) and returns false.
  [[nodiscard]] virtual bool write(std::string_view block, std::ostream& err) = 0;

  // Whether a person watches the rows come, who should see each material's
  // at once.
  [[nodiscard]] virtual bool at_terminal() const { return false; }

  // The most bytes that one write takes whole or not at all, such as
  // PIPE_BUF on a pipe: blocks are then given in pieces of whole rows no
  // larger than that where the rows allow, so that the output can end
  // between two of them. 0: blocks of any size.
  [[nodiscard]] virtual std::size_t largest_piece() const { return 0; }
};

// A stream, flushed after each block: for tests, fuzzers and platforms
// without the descriptor's calls.
class StreamOutput : public BlockOutput {
 public:
  explicit StreamOutput(std::ostream& out, bool at_terminal = false)
      : out_(out), at_terminal_(at_terminal) {}
  [[nodiscard]] bool write(std::string_view block, std::ostream& err) override;
  [[nodiscard]] bool at_terminal() const override { return at_terminal_; }

 private:
  std::ostream& out_;
  bool at_terminal_;
};

}  // namespace permittivity
