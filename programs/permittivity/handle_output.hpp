// The program's own writer of the data formats' rows on a Windows handle,
// with the promises of the descriptor writer elsewhere; the console events
// of EndOnBlockBoundaries wait for its blocks. Windows only.
#pragma once

#include <string_view>

#include "data/block_output.hpp"

namespace permittivity {

// A handle, written by the program itself with WriteFile, not by the C
// library, which writes what fits and fails part-way through a row: each
// block is written whole, its line ends CR LF. Should a write fail part-way, a file on a disk is
// cut back to the end of the last whole block (SetEndOfFile), and its
// position moved back there, so that a message written after it through the
// same file follows the last whole row; bytes the run wrote over (a file it
// did not create) are never cut. A pipe whose reader has gone ends the rows
// without a message, as a closed pipe does elsewhere.
class HandleOutput : public BlockOutput {
 public:
  HandleOutput(void* handle, bool at_terminal);
  [[nodiscard]] bool write(std::string_view rows, std::ostream& err) override;
  [[nodiscard]] bool at_terminal() const override { return at_terminal_; }

 private:
  [[nodiscard]] bool write_whole(std::string_view rows, std::ostream& err);
  void* handle_;
  bool at_terminal_;
};

}  // namespace permittivity
