#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <string_view>

#include "wait_for_key.hpp"

namespace permittivity {
namespace {

// The terminal as the user had it and as the wait sets it; read by the
// signal handlers, so they must be plain globals.
termios saved_terminal{};    // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
termios waiting_terminal{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
// Set while the wait has the terminal: a handler that runs once the key has
// been read must not put the wait mode back over the user's.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t waiting = 0;

constexpr std::array signals_that_end_the_wait{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

constexpr std::string_view wait_line = "Press any key to continue . . .";

// tcsetattr, again where a signal interrupted it; safe in a signal handler.
bool set_terminal(int when, const termios& mode) {
  while (tcsetattr(STDIN_FILENO, when, &mode) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Puts the terminal back as the user had it, then lets the signal end the
// program as it would have without us (SA_RESETHAND restored its default).
extern "C" void restore_terminal_and_resignal(int signal_number) {
  set_terminal(TCSANOW, saved_terminal);
  static_cast<void>(std::raise(signal_number));
}

// SIGCONT after a SIGSTOP, which no handler sees: a debugger may have set
// the terminal its own way meanwhile.
extern "C" void take_the_terminal_again(int /*signal_number*/) {
  const int saved_errno = errno;
  if (waiting != 0) {
    set_terminal(TCSANOW, waiting_terminal);
  }
  errno = saved_errno;
}

// Waits for one byte, the first of a key press, with echo and line editing
// off. Setting the mode with TCSAFLUSH discards what was typed before the
// wait began, and restoring it likewise discards the rest of a key that sends
// several bytes, so none of it reaches the shell after we exit.
void wait_in_raw_mode() {
  waiting = 1;
  if (!set_terminal(TCSAFLUSH, waiting_terminal)) {
    waiting = 0;
    return;
  }
  char key = 0;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  // From here on no handler takes the terminal back for the wait.
  waiting = 0;
  set_terminal(TCSAFLUSH, saved_terminal);
}

// Whether the terminal on standard input is the controlling terminal of a
// session that the program leads, as tcgetsid(STDIN_FILENO) == getpid()
// would say: tcgetpgrp answers only for the caller's controlling terminal,
// and a program that a shell started with setsid leads a session with none.
// (Under qemu-user, whose TIOCGSID answers 0, these two calls still hold.)
bool terminal_is_the_sessions() { return getsid(0) == getpid() && tcgetpgrp(STDIN_FILENO) != -1; }

}  // namespace

void wait_for_key() {
  // Only a person at a terminal can press a key; a pipe or a script is not
  // kept waiting. Nor is a shell's user: the terminal stays after the run.
  // Only a terminal opened for the program (xterm -e, a desktop launcher,
  // ssh -t host permittivity) closes with it, and its session is then the
  // program's: a program that leads a session of its own but was started at
  // a shell's terminal (setsid) must not take the shell's keys.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || !terminal_is_the_sessions() ||
      tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    return;
  }
  waiting_terminal = saved_terminal;
  waiting_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  waiting_terminal.c_cc[VMIN] = 1;
  waiting_terminal.c_cc[VTIME] = 0;
  // No shell waits to take the terminal back from a stopped program here,
  // and the system would not stop it: Ctrl+Z is a key like any other.
  waiting_terminal.c_cc[VSUSP] = _POSIX_VDISABLE;
  std::cout << wait_line << std::flush;

  struct sigaction restoring {};
  restoring.sa_handler = restore_terminal_and_resignal;
  restoring.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&restoring.sa_mask);
  std::array<struct sigaction, signals_that_end_the_wait.size()> previous{};
  for (std::size_t i = 0; i < signals_that_end_the_wait.size(); ++i) {
    sigaction(signals_that_end_the_wait[i], &restoring, &previous[i]);
  }
  struct sigaction continuing {};
  continuing.sa_handler = take_the_terminal_again;
  sigemptyset(&continuing.sa_mask);
  struct sigaction previous_continue {};
  sigaction(SIGCONT, &continuing, &previous_continue);

  wait_in_raw_mode();

  sigaction(SIGCONT, &previous_continue, nullptr);
  for (std::size_t i = 0; i < signals_that_end_the_wait.size(); ++i) {
    sigaction(signals_that_end_the_wait[i], &previous[i], nullptr);
  }
  std::cout << '\n' << std::flush;
}

}  // namespace permittivity
