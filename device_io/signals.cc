#include "device_io/signals.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

#include "device_io/wait_notice.h"

namespace device_io {
namespace {

constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSYS,
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Without SA_RESTART: a handler that returns (a resize, say) is to wake
// a wait, not to go on with it. The mask zeroed is the empty set.
void SetDisposition(int signal_number, SignalHandler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(signal_number, &action, nullptr);
}

void HandleUnlessIgnored(int signal_number, SignalHandler handler) {
  struct sigaction now {};
  if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
    return;
  SetDisposition(signal_number, handler);
}

// The groups of the commands running, for an ending signal to reach.
std::array<volatile sig_atomic_t, 4> command_groups{};
bool passing_on = false;
bool passing_handlers_installed = false;

// By system calls and signal() alone, which velmark calls already: each
// library function more is one more to look up at every start.
void PassOnAndEnd(int signal_number) {
  for (volatile sig_atomic_t& group : command_groups) {
    if (group > 0) syscall(SYS_kill, -group, signal_number);
  }
  signal(signal_number, SIG_DFL);
  unsigned long unblocked = 1UL << (signal_number - 1);
  syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, &unblocked, nullptr,
          sizeof unblocked);
  syscall(SYS_kill, syscall(SYS_getpid), signal_number);
  _exit(128 + signal_number);
}

void PassOnEndingSignals() {
  for (int signal_number : kEndingSignals) {
    // One ignored at the start stays ignored.
    if (signal(signal_number, PassOnAndEnd) == SIG_IGN)
      signal(signal_number, SIG_IGN);
  }
}

}  // namespace

// signal() for these: one library call for both programs, where sigaction
// would be one more for velmark to look up at every start.
void PrepareSignalsForDevices() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGCHLD, SIG_DFL);
}

void ResetSignalsForCommand() {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  // Its group is not the terminal's foreground job: a read of the
  // terminal (a password prompt) or a write with tostop set would stop it
  // for good, and us waiting for it. Ignored, the read fails with EIO and
  // the write goes through.
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
}

void PassEndingSignalsToCommands() { passing_on = true; }

void CommandStarted(int group) {
  if (!passing_on) return;
  for (volatile sig_atomic_t& slot : command_groups) {
    if (slot > 0) continue;
    slot = group;
    break;
  }
  // Only now: a run without a command pays nothing for them.
  if (!passing_handlers_installed) {
    passing_handlers_installed = true;
    PassOnEndingSignals();
  }
}

void CommandEnded(int group) {
  for (volatile sig_atomic_t& slot : command_groups) {
    if (slot == group) slot = 0;
  }
}

void HandleEndingSignals(SignalHandler handler) {
  for (int signal_number : kEndingSignals)
    HandleUnlessIgnored(signal_number, handler);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    if (signal_number != WaitNoticeSignal())
      HandleUnlessIgnored(signal_number, handler);
  }
}

void HandleFaultSignals(SignalHandler handler) {
  for (int signal_number : kFaultSignals)
    HandleUnlessIgnored(signal_number, handler);
}

void EndBySignal(int signal_number) {
  SetDisposition(signal_number, SIG_DFL);
  sigset_t unblocked{};
  sigaddset(&unblocked, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal_number);
  // A signal whose default is to be ignored cannot be the one; all the
  // same, never return to where the handler was called.
  _exit(128 + signal_number);
}

}  // namespace device_io
