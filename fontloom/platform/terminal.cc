#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "device_io/signals.h"

namespace fontloom {
namespace {

constexpr int kTerminal = STDIN_FILENO;

// What raw mode changes, and so what is read back to see that it took.
// Input: Enter arrives as CR (no ICRNL, INLCR, IGNCR); no XON/XOFF, so
// every byte is a key; all eight bits of each byte.
constexpr tcflag_t kRawInputOff = ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP;
// Output: no post-processing; the program writes its own CR LF.
constexpr tcflag_t kRawOutputOff = OPOST;
// No echo, no line editing by the terminal, no Ctrl-V; ISIG stays, so
// Ctrl-C is the break request that ends the program.
constexpr tcflag_t kRawLocalOff = ECHO | ICANON | IEXTEN;

// Written once by enter_raw_mode, read by the handlers.
termios original_settings;
termios raw_settings;
volatile sig_atomic_t raw_mode_in_use = 0;
volatile sig_atomic_t redraw = 0;
// The handlers' wake-up for the waits: a signal that lands after a wait
// has looked for a redraw and before it blocks would otherwise be seen
// only at the next key. Non-blocking both ends, closed on exec.
int redraw_wake[2] = {-1, -1};

// tcsetattr succeeds when any one of the changes took, so what matters is
// read back.
bool settings_took(const termios& wanted) {
  termios now{};
  if (tcgetattr(kTerminal, &now) != 0) return false;
  constexpr tcflag_t kLocal = kRawLocalOff | ISIG;
  return (now.c_iflag & kRawInputOff) == (wanted.c_iflag & kRawInputOff) &&
         (now.c_oflag & kRawOutputOff) == (wanted.c_oflag & kRawOutputOff) &&
         (now.c_lflag & kLocal) == (wanted.c_lflag & kLocal) &&
         now.c_cc[VMIN] == wanted.c_cc[VMIN] &&
         now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

// TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
bool apply(const termios& settings) {
  int result;
  do {
    result = tcsetattr(kTerminal, TCSANOW, &settings);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  if (settings_took(settings)) return true;
  errno = EINVAL;
  return false;
}

// In a handler: nothing to be done about a failure there.
void apply_in_handler(const termios& settings) {
  int saved_errno = errno;
  while (tcsetattr(kTerminal, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

void ask_for_redraw() {
  redraw = 1;
  if (redraw_wake[1] < 0) return;
  int saved_errno = errno;
  // Full (a wake-up already waits) or failing: either way there is nothing
  // more to say.
  ssize_t ignored = write(redraw_wake[1], "", 1);
  (void)ignored;
  errno = saved_errno;
}

// The terminal's part in the end of the run, and in a fault.
void restore_in_handler() {
  if (raw_mode_in_use) apply_in_handler(original_settings);
}

// A stop: the user's settings back first; once continued, raw mode again.
void raw_again_and_redraw() {
  if (raw_mode_in_use) apply_in_handler(raw_settings);
  ask_for_redraw();
}

}  // namespace

bool enter_raw_mode(device_io::Reason& why) {
  if (!isatty(kTerminal)) return true;
  device_io::RestoreAtEnd(restore_in_handler);
  if (tcgetattr(kTerminal, &original_settings) != 0) {
    why.SetErrno(errno);
    return false;
  }
  raw_settings = original_settings;
  raw_settings.c_iflag &= ~kRawInputOff;
  raw_settings.c_oflag &= ~kRawOutputOff;
  raw_settings.c_lflag &= ~kRawLocalOff;
  raw_settings.c_cc[VMIN] = 1;  // a read returns with each byte
  raw_settings.c_cc[VTIME] = 0;

  // Without the pipe a redraw still comes, at the latest with the next key.
  if (redraw_wake[0] < 0 && pipe2(redraw_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    redraw_wake[0] = redraw_wake[1] = -1;
  device_io::ScreenTaken(
      {restore_in_handler, raw_again_and_redraw, ask_for_redraw});
  raw_mode_in_use = 1;
  if (apply(raw_settings)) return true;
  why.SetErrno(errno);
  raw_mode_in_use = 0;
  apply(original_settings);
  return false;
}

void close_on_ending_signal(int fd) { device_io::CloseAtEnd(fd); }

void report_on_ending_signal(FailureLog* failures) {
  device_io::WriteAtEnd(
      [](void* log) {
        static_cast<FailureLog*>(log)->write_once(STDERR_FILENO);
      },
      failures);
}

int redraw_wake_fd() { return redraw_wake[0]; }

bool take_redraw() {
  // Emptied on every look, asked or not, so that a wait never wakes for a
  // wake-up already taken; one that lands after this finds the pipe empty
  // and wakes the next wait.
  char drained[64];
  if (redraw_wake[0] >= 0)
    while (read(redraw_wake[0], drained, sizeof drained) > 0) {
    }
  if (!redraw) return false;
  redraw = 0;
  return true;
}

bool restore_terminal(device_io::Reason& why) {
  if (!raw_mode_in_use) return true;
  // First, so that a stop or continue in between cannot bring raw mode
  // back after the settings are restored.
  raw_mode_in_use = 0;
  if (apply(original_settings) || errno == EIO) return true;
  why.SetErrno(errno);
  return false;
}

}  // namespace fontloom
