// Where the data formats' rows go, a block at a time; every block ends with
// a material's last row, so that what reaches the reader is whole rows.
#pragma once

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

#ifndef _WIN32
// A file descriptor, written by the program itself, not by stdio, which
// writes what fits and fails part-way through a row: each block is written
// whole, on after a signal, and on a non-blocking descriptor waits for the
// reader. Should a write fail part-way, a regular file is cut back to the end
// of the last whole block; a pipe cannot be, which the message then says.
class DescriptorOutput : public BlockOutput {
 public:
  explicit DescriptorOutput(int descriptor);
  [[nodiscard]] bool write(std::string_view block, std::ostream& err) override;
  [[nodiscard]] bool at_terminal() const override { return at_terminal_; }

 private:
  [[nodiscard]] bool write_whole(std::string_view block, std::ostream& err);
  int descriptor_;
  bool at_terminal_;
};

// While it lives, SIGINT, SIGTERM and SIGHUP end the program on a block
// boundary: one that arrives while a block is being written lets it finish,
// then ends the program by that signal, as it would have ended it at once;
// the rows not yet written are dropped. Callers see the signal's status.
class EndOnBlockBoundaries {
 public:
  EndOnBlockBoundaries();
  ~EndOnBlockBoundaries();
  EndOnBlockBoundaries(const EndOnBlockBoundaries&) = delete;
  EndOnBlockBoundaries& operator=(const EndOnBlockBoundaries&) = delete;
  EndOnBlockBoundaries(EndOnBlockBoundaries&&) = delete;
  EndOnBlockBoundaries& operator=(EndOnBlockBoundaries&&) = delete;
};
#endif

}  // namespace permittivity
