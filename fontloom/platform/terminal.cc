#include "platform/terminal.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

namespace fontloom {
namespace {

constexpr int kTerminal = 0;  // standard input

// Written once by enter_raw_mode, read by the handlers.
termios original_settings;
termios raw_settings;
volatile sig_atomic_t raw_mode_in_use = 0;
volatile sig_atomic_t destination_fd = -1;
volatile sig_atomic_t resumed = 0;

void apply_raw_settings() { tcsetattr(kTerminal, TCSANOW, &raw_settings); }

void apply_original_settings() {
  tcsetattr(kTerminal, TCSANOW, &original_settings);
}

void install_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT: restore, then end by the same signal
// with its default action, so that the caller sees it.
void on_ending_signal(int signal_number) {
  if (destination_fd >= 0) close(destination_fd);
  if (raw_mode_in_use) apply_original_settings();
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
}

// SIGTSTP: restore and stop; once continued, raw mode again.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  if (raw_mode_in_use) apply_original_settings();
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);  // stops here until SIGCONT
  install_handler(signal_number, on_stop_signal);
  if (raw_mode_in_use) apply_raw_settings();
  resumed = 1;
  errno = saved_errno;
}

// SIGCONT after a stop we did not see (SIGSTOP): the shell may have put
// its own settings back.
void on_continue(int) {
  int saved_errno = errno;
  if (raw_mode_in_use) apply_raw_settings();
  resumed = 1;
  errno = saved_errno;
}

}  // namespace

void enter_raw_mode() {
  if (!isatty(kTerminal) || tcgetattr(kTerminal, &original_settings) != 0)
    return;
  raw_settings = original_settings;
  // Input: Enter arrives as CR (no ICRNL, INLCR, IGNCR); no XON/XOFF, so
  // every byte is a key; all eight bits of each byte.
  raw_settings.c_iflag &=
      ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  // Output: no post-processing; the program writes its own CR LF.
  raw_settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo, no line editing by the terminal, no Ctrl-V; ISIG stays, so
  // Ctrl-C is the break request that ends the program.
  raw_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw_settings.c_cc[VMIN] = 1;  // a read returns with each byte
  raw_settings.c_cc[VTIME] = 0;

  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    install_handler(signal_number, on_ending_signal);
  install_handler(SIGTSTP, on_stop_signal);
  install_handler(SIGCONT, on_continue);
  raw_mode_in_use = 1;
  // TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
  apply_raw_settings();
}

void close_on_ending_signal(int fd) { destination_fd = fd; }

bool take_resumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

void restore_terminal() {
  if (!raw_mode_in_use) return;
  // First, so that a stop or continue in between cannot bring raw mode
  // back after the settings are restored.
  raw_mode_in_use = 0;
  apply_original_settings();
}

}  // namespace fontloom
