// What ends a data run from outside, on a block boundary: SIGINT, SIGTERM,
// SIGHUP and SIGXFSZ on POSIX systems, the console's control events on
// Windows. Each platform's writer defines it beside its own writes.
#pragma once

namespace permittivity {

// While it lives, what would end the program at once ends it on a block
// boundary: one that comes while a block is being written lets it finish
// (or, before its first byte, not start), then ends the program as it would
// have ended it at once; the rows not yet written are dropped, and callers
// see the same status.
// - POSIX: SIGINT, SIGTERM, SIGHUP and SIGXFSZ end it by that signal; a
//   signal the caller ignores (nohup) stays ignored.
// - Windows: Ctrl+C, Ctrl+Break, the console window closed, a logoff and a
//   shutdown end it with STATUS_CONTROL_C_EXIT, as Ctrl+C does; the event's
//   handler runs on a thread of its own, and one that comes between blocks,
//   such as while the input is awaited, ends the program at once.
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
