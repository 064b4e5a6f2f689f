// The program's own writer of the data formats' rows on a file descriptor,
// and the signals that end a data run on a block boundary.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/block_output.hpp"

namespace permittivity {

// A file descriptor, written by the program itself, not by stdio, which
// writes what fits and fails part-way through a row: each block is written
// whole, on after a signal, and on a non-blocking descriptor waits for the
// reader. Should a write fail part-way, a regular file is cut back to the end
// of the last whole block; a pipe cannot be, which the message then says. On
// a pipe the blocks come in pieces of at most PIPE_BUF bytes, which a pipe
// takes whole or not at all, so that a signal ends the rows between two
// pieces even while the reader stalls.
class DescriptorOutput : public BlockOutput {
 public:
  explicit DescriptorOutput(int descriptor);
  [[nodiscard]] bool write(std::string_view block, std::ostream& err) override;
  [[nodiscard]] bool at_terminal() const override { return at_terminal_; }
  [[nodiscard]] std::size_t largest_piece() const override { return largest_piece_; }

 private:
  [[nodiscard]] bool write_whole(std::string_view block, std::ostream& err);
  int descriptor_;
  bool at_terminal_;
  std::size_t largest_piece_;
};

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGXFSZ end the program on a
// block boundary: one that arrives while a block is being written lets it
// finish (or, before its first byte, not start), then ends the program by
// that signal, as it would have ended it at once; the rows not yet written
// are dropped. Callers see the signal's status. A signal the caller ignores
// (nohup) stays ignored.
class EndOnBlockBoundaries {
 public:
  EndOnBlockBoundaries();
  ~EndOnBlockBoundaries();
  EndOnBlockBoundaries(const EndOnBlockBoundaries&) = delete;
  EndOnBlockBoundaries& operator=(const EndOnBlockBoundaries&) = delete;
  EndOnBlockBoundaries(EndOnBlockBoundaries&&) = delete;
  EndOnBlockBoundaries& operator=(EndOnBlockBoundaries&&) = delete;
};

}  // namespace permittivity
