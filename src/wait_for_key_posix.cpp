#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>

#include "wait_for_key.hpp"

namespace permittivity {
namespace {

// Read by the signal handler, so it must be a plain global.
termios saved_terminal{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

constexpr std::array signals_that_end_the_wait{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Puts the terminal back as the user had it, then lets the signal end the
// program as it would have without us (SA_RESETHAND restored its default).
extern "C" void restore_terminal_and_resignal(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  static_cast<void>(std::raise(signal_number));
}

// Waits for one byte, the first of a key press, with echo and line editing
// off. Setting the mode with TCSAFLUSH discards what was typed before the
// wait began, and restoring it likewise discards the rest of a key that sends
// several bytes, so none of it reaches the shell after we exit.
void wait_in_raw_mode() {
  termios raw = saved_terminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    return;
  }
  char key = 0;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
}

}  // namespace

void wait_for_key() {
  // Only a person at a terminal can press a key; a pipe or a script is not
  // kept waiting.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 ||
      tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    return;
  }
  std::cout << "Press any key to continue . . ." << std::flush;

  struct sigaction restoring {};
  restoring.sa_handler = restore_terminal_and_resignal;
  restoring.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&restoring.sa_mask);
  std::array<struct sigaction, signals_that_end_the_wait.size()> previous{};
  for (std::size_t i = 0; i < signals_that_end_the_wait.size(); ++i) {
    sigaction(signals_that_end_the_wait[i], &restoring, &previous[i]);
  }

  wait_in_raw_mode();

  for (std::size_t i = 0; i < signals_that_end_the_wait.size(); ++i) {
    sigaction(signals_that_end_the_wait[i], &previous[i], nullptr);
  }
  std::cout << '\n' << std::flush;
}

}  // namespace permittivity
