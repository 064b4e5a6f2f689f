// The program's own writer of the data formats' rows on a file descriptor,
// whose blocks the signals of EndOnBlockBoundaries wait for.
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

}  // namespace permittivity
