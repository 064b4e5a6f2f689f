#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>

#include "data/output.hpp"
#include "handle_output.hpp"

namespace permittivity {
namespace {

// Where a block starts in a file on a disk, and what a failed write may cut
// the file back to: only bytes that this block added past the file's end.
struct BlockStart {
  LONGLONG offset = -1;  // -1: no file on a disk, nothing to cut back
  LONGLONG cut = -1;
};

BlockStart block_start(HANDLE handle) {
  LARGE_INTEGER position{};
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) == 0 ||
      GetFileSizeEx(handle, &size) == 0) {
    return {};
  }
  return {position.QuadPart, std::max(position.QuadPart, size.QuadPart)};
}

bool set_position(HANDLE handle, LONGLONG offset) {
  LARGE_INTEGER position{};
  position.QuadPart = offset;
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
}

// Cuts the file back to where the block started and moves its position
// there; true when the file then ends with a whole row.
bool cut_back(HANDLE handle, const BlockStart& start) {
  return start.cut >= 0 && set_position(handle, start.cut) && SetEndOfFile(handle) != 0 &&
         set_position(handle, start.offset) && start.cut == start.offset;
}

// The errno that tells what the Windows error `code` of a failed write
// means, so that its message reads as on every other platform: a full disk,
// a closed pipe (EPIPE: no message), a handle that is no output.
int write_error_reason(unsigned long code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NO_DATA:             // the pipe is being closed
    case ERROR_PIPE_NOT_CONNECTED:  // the pipe has no reader
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

HandleOutput::HandleOutput(void* handle, bool at_terminal)
    : handle_(handle), at_terminal_(at_terminal) {}

bool HandleOutput::write(std::string_view rows, std::ostream& err) {
  // Line ends as the C library's text mode writes them, CR LF.
  std::string block;
  block.reserve(rows.size() + rows.size() / 16);
  for (const char c : rows) {
    if (c == '\n') {
      block.push_back('\r');
    }
    block.push_back(c);
  }
  const BlockStart start = block_start(handle_);
  std::size_t written = 0;
  while (written < block.size()) {
    DWORD count = 0;
    const auto wanted =
        static_cast<DWORD>(std::min<std::size_t>(block.size() - written, 1U << 30U));
    const BOOL succeeded = WriteFile(handle_, block.data() + written, wanted, &count, nullptr);
    if (succeeded != 0 && count != 0) {
      written += count;
      continue;
    }
    // A write that succeeds but takes nothing has found no room either.
    const int reason = succeeded != 0 ? ENOSPC : write_error_reason(GetLastError());
    const bool whole_rows = written == 0 || (reason != EPIPE && cut_back(handle_, start));
    return output_lost(err, reason, whole_rows ? "" : "; the last row written may be incomplete");
  }
  return true;
}

}  // namespace permittivity
