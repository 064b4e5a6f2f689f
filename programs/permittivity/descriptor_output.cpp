#include "descriptor_output.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/output.hpp"
#include "end_on_block_boundaries.hpp"

namespace permittivity {
namespace {

// SIGXFSZ too: under `ulimit -f` the write past the limit fails with EFBIG,
// which cuts the file back to whole rows before the signal ends the program.
constexpr std::array signals_on_block_boundaries{SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// Set while a block is being written, and the signal that came meanwhile;
// read by the signal handler, so they must be plain globals.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t writing_block = 0;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t pending_signal = 0;

void restore_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
}

// Ends the program by `signal_number`, as its default action does.
void end_by(int signal_number) {
  restore_default_action(signal_number);
  static_cast<void>(std::raise(signal_number));
}

extern "C" void end_on_block_boundary(int signal_number) {
  if (writing_block != 0) {
    pending_signal = signal_number;
  } else {
    end_by(signal_number);
  }
}

// Where a block starts in a regular file, and what a failed write may cut
// the file back to: only bytes that this block added past the file's end are
// the program's own to take back. Written over bytes it already had (opened
// with 1<>), the file keeps its length.
struct BlockStart {
  off_t offset = -1;  // -1: not a regular file, nothing to cut back
  off_t cut = -1;
};

BlockStart block_start(int descriptor) {
  struct stat file {};
  if (fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
    return {};
  }
  // Appended to, the file grows at its end, wherever the offset is.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl is variadic
  if ((fcntl(descriptor, F_GETFL) & O_APPEND) != 0) {
    return {file.st_size, file.st_size};
  }
  const off_t offset = lseek(descriptor, 0, SEEK_CUR);
  return {offset, offset < 0 ? -1 : std::max(offset, file.st_size)};
}

// Cuts a regular file back to where the block started, and moves the offset
// back there too: a message written after it through the same file, as with
// 2>&1, then follows the last whole row, with no hole before it. True when
// the file then ends with a whole row.
bool cut_back(int descriptor, const BlockStart& start) {
  return start.cut >= 0 && ftruncate(descriptor, start.cut) == 0 &&
         lseek(descriptor, start.offset, SEEK_SET) == start.offset && start.cut == start.offset;
}

bool is_pipe(int descriptor) {
  struct stat file {};
  return fstat(descriptor, &file) == 0 && S_ISFIFO(file.st_mode);
}

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor)
    : descriptor_(descriptor),
      at_terminal_(isatty(descriptor) == 1),
      largest_piece_(is_pipe(descriptor) ? PIPE_BUF : 0) {}

bool DescriptorOutput::write(std::string_view block, std::ostream& err) {
  writing_block = 1;
  const bool written_whole = write_whole(block, err);
  writing_block = 0;
  if (pending_signal != 0) {
    end_by(pending_signal);
  }
  return written_whole;
}

bool DescriptorOutput::write_whole(std::string_view block, std::ostream& err) {
  const BlockStart start = block_start(descriptor_);
  std::size_t written = 0;
  while (written < block.size()) {
    // A signal that came before the block's first byte ends the program at
    // once, on the boundary before it: a reader that stalls cannot hold it.
    if (written == 0 && pending_signal != 0) {
      return false;
    }
    const ssize_t count = ::write(descriptor_, block.data() + written, block.size() - written);
    if (count >= 0) {
      written += static_cast<std::size_t>(count);
      continue;
    }
    const int reason = errno;
    if (reason == EINTR) {
      continue;
    }
    if (reason == EAGAIN || reason == EWOULDBLOCK) {
      pollfd ready{descriptor_, POLLOUT, 0};
      static_cast<void>(poll(&ready, 1, -1));
      continue;
    }
    const bool whole_rows = written == 0 || (reason != EPIPE && cut_back(descriptor_, start));
    return output_lost(err, reason, whole_rows ? "" : "; the last row written may be incomplete");
  }
  return true;
}

EndOnBlockBoundaries::EndOnBlockBoundaries() {
  struct sigaction ending {};
  ending.sa_handler = end_on_block_boundary;
  sigemptyset(&ending.sa_mask);
  for (const int signal_number : signals_on_block_boundaries) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {  // what the caller ignores stays ignored
      sigaction(signal_number, &ending, nullptr);
    }
  }
}

EndOnBlockBoundaries::~EndOnBlockBoundaries() {
  for (const int signal_number : signals_on_block_boundaries) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == end_on_block_boundary) {
      restore_default_action(signal_number);
    }
  }
}

}  // namespace permittivity
