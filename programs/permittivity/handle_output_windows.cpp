#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ostream>
#include <string>

#include "data/output.hpp"
#include "end_on_block_boundaries.hpp"
#include "handle_output.hpp"

namespace permittivity {
namespace {

// Held while a block is being written, and set once an event came that ends
// the program: the event's handler runs on a thread of its own, and waits
// for the block to be finished before it ends the program.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
SRWLOCK writing_block = SRWLOCK_INIT;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<bool> ending{false};

// Ends the program at once, with the status that Ctrl+C gives at a console,
// as the event's own handling would have ended it: nothing more is written,
// no buffer flushed (another thread may hold the C library's locks).
void end_as_the_event_does() { TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT); }

BOOL WINAPI end_on_block_boundary(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  ending = true;
  AcquireSRWLockExclusive(&writing_block);  // once the block being written is finished
  end_as_the_event_does();
  return TRUE;
}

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
  AcquireSRWLockExclusive(&writing_block);
  // An event that came before the block's first byte ends the program on the
  // boundary before it; one that came meanwhile, on the boundary after it.
  if (ending) {
    end_as_the_event_does();
  }
  const bool written_whole = write_whole(rows, err);
  if (ending) {
    end_as_the_event_does();
  }
  ReleaseSRWLockExclusive(&writing_block);
  return written_whole;
}

bool HandleOutput::write_whole(std::string_view rows, std::ostream& err) {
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

EndOnBlockBoundaries::EndOnBlockBoundaries() { SetConsoleCtrlHandler(end_on_block_boundary, TRUE); }

EndOnBlockBoundaries::~EndOnBlockBoundaries() {
  SetConsoleCtrlHandler(end_on_block_boundary, FALSE);
}

}  // namespace permittivity
