#include "device_io/signals.h"

#include <errno.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

#include "device_io/wait_notice.h"

namespace device_io {
namespace {

using SignalHandler = void (*)(int);

constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSYS,
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The end-of-run list, read by the handlers.
volatile sig_atomic_t destination_fd = -1;
void (*volatile restore_terminal)() = nullptr;
void (*volatile write_failures)(void*) = nullptr;
void* volatile failures_context = nullptr;
bool passing_on = false;
std::array<volatile sig_atomic_t, kMostOpenDevices> command_groups{};
ScreenSignals screen_signals;

bool ending_handled = false;
bool real_time_handled = false;

// The one way a disposition is set: signal(), which both programs call
// already, where sigaction would be one more library function for velmark
// to look up at every start. A handler that returns (a resize, say) wakes
// a wait by poll all the same: poll is never restarted.
// The disposition it had.
SignalHandler Set(int signal_number, SignalHandler handler) {
  return signal(signal_number, handler);
}

bool Install(int signal_number, SignalHandler handler) {
  return Set(signal_number, handler) != SIG_ERR;
}

// One ignored at the start stays ignored.
void InstallUnlessIgnored(int signal_number, SignalHandler handler) {
  if (Set(signal_number, handler) == SIG_IGN) Set(signal_number, SIG_IGN);
}

// Takes signal_number's default action now, from within its handler: the
// end, or a stop. By system calls, as above.
void ActByDefault(int signal_number) {
  Install(signal_number, SIG_DFL);
  unsigned long unblocked = 1UL << (signal_number - 1);
  syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, &unblocked, nullptr,
          sizeof unblocked);
  syscall(SYS_kill, syscall(SYS_getpid), signal_number);
}

void OnEndingSignal(int signal_number) {
  if (destination_fd >= 0) close(destination_fd);
  if (void (*restore)() = restore_terminal) restore();
  if (void (*write)(void*) = write_failures) write(failures_context);
  if (passing_on) {
    for (volatile sig_atomic_t& group : command_groups) {
      if (group > 0) syscall(SYS_kill, -group, signal_number);
    }
  }
  EndBySignal(signal_number);
}

void OnFaultSignal(int signal_number) {
  if (void (*restore)() = restore_terminal) restore();
  EndBySignal(signal_number);
}

void OnStop(int signal_number) {
  int saved_errno = errno;
  if (screen_signals.before_stop != nullptr) screen_signals.before_stop();
  ActByDefault(signal_number);  // stops here until SIGCONT
  Install(signal_number, OnStop);
  if (screen_signals.after_continue != nullptr) screen_signals.after_continue();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  if (screen_signals.after_continue != nullptr) screen_signals.after_continue();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  if (screen_signals.resized != nullptr) screen_signals.resized();
  errno = saved_errno;
}

// The ending signals' handler, once, and the real-time signals' when
// asked: whichever program's policy asks first, the other's composes.
void HandleEnding(bool real_time_too) {
  if (!ending_handled) {
    ending_handled = true;
    for (int signal_number : kEndingSignals)
      InstallUnlessIgnored(signal_number, OnEndingSignal);
  }
  if (real_time_too && !real_time_handled) {
    real_time_handled = true;
    // From the kernel's first: SIGRTMIN is a call into the C library, one
    // more to look up at every start, and the C library refuses the ones
    // it keeps for itself all the same.
    for (int signal_number = __SIGRTMIN; signal_number <= WaitNoticeSignal();
         ++signal_number) {
      if (signal_number != WaitNoticeSignal())
        InstallUnlessIgnored(signal_number, OnEndingSignal);
    }
  }
}

}  // namespace

void PrepareSignalsForDevices() {
  Install(SIGPIPE, SIG_IGN);
  Install(SIGXFSZ, SIG_IGN);
  Install(SIGCHLD, SIG_DFL);
}

void ResetSignalsForCommand() {
  Install(SIGPIPE, SIG_DFL);
  Install(SIGXFSZ, SIG_DFL);
  // Its group is not the terminal's foreground job: a read of the
  // terminal (a password prompt) or a write with tostop set would stop it
  // for good, and us waiting for it. Ignored, the read fails with EIO and
  // the write goes through.
  Install(SIGTTIN, SIG_IGN);
  Install(SIGTTOU, SIG_IGN);
}

void RestoreDefaultSignals() {
  // The kernel's every signal; the C library refuses the few it keeps for
  // itself, which are at their defaults all the same.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP)
      Set(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int BlockSignalsIntoDescriptor(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : signals) {
    sigaddset(&set, signal_number);
    if (signal_number == SIGCHLD) Install(SIGCHLD, SIG_DFL);
  }
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

std::uint64_t TakeArrivedSignals(int fd) {
  std::uint64_t arrived = 0;
  signalfd_siginfo info{};
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (info.ssi_signo >= 1 && info.ssi_signo <= 64)
      arrived |= SignalBit(static_cast<int>(info.ssi_signo));
  }
  return arrived;
}

void CloseAtEnd(int fd) { destination_fd = fd; }

void RestoreAtEnd(void (*restore)()) { restore_terminal = restore; }

void WriteAtEnd(void (*write)(void* context), void* context) {
  write_failures = nullptr;
  failures_context = context;
  write_failures = write;
}

void PassEndingSignalsToCommands() { passing_on = true; }

void CommandStarted(int group) {
  if (!passing_on) return;
  for (volatile sig_atomic_t& slot : command_groups) {
    if (slot > 0) continue;
    slot = group;
    break;
  }
  HandleEnding(false);
}

void CommandEnded(int group) {
  for (volatile sig_atomic_t& slot : command_groups) {
    if (slot == group) slot = 0;
  }
}

void HandleEndingSignals() {
  HandleEnding(true);
  for (int signal_number : kFaultSignals)
    InstallUnlessIgnored(signal_number, OnFaultSignal);
}

void HandleScreenSignals(const ScreenSignals& screen) {
  screen_signals = screen;
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

bool HandleNoticeSignal(int signal_number, void (*handler)(int)) {
  return Install(signal_number, handler);
}

void EndBySignal(int signal_number) {
  ActByDefault(signal_number);
  // A signal whose default is to be ignored cannot be the one; all the
  // same, never return to where the handler was called.
  _exit(128 + signal_number);
}

}  // namespace device_io
