#include "device_io/signals.h"

#include <errno.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <span>

#include "device_io/wait_notice.h"

namespace device_io {
namespace {

using SignalHandler = void (*)(int);
// A set of signals as the kernel takes it: bit N-1 for signal N. Masks go
// to the kernel by syscall(2), which the programs call already, where
// sigprocmask(3) would be one more library function to look up at every
// start. (signalfd(3) stays, for the backends alone.)
using SignalSet = std::uint64_t;

constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSYS,
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr SignalSet kJobEvents = SignalBit(SIGTERM) | SignalBit(SIGCHLD);
constexpr SignalSet kChildrenEnd = SignalBit(SIGCHLD);

// The plan in force, and the later moments it has come to.
SignalPlan plan;
bool command_started = false;
bool screen_taken = false;
bool wait_timed = false;

// The end-of-run list, read by the handlers.
volatile sig_atomic_t destination_fd = -1;
void (*volatile restore_terminal)() = nullptr;
void (*volatile write_failures)(void*) = nullptr;
void* volatile failures_context = nullptr;
std::array<volatile sig_atomic_t, kMostOpenDevices> command_groups{};
ScreenSignals screen_signals;

bool notice_timer_handled = false;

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

// The one way the mask is changed. Out of line, as each step is: the
// steps' choice, taken at every start, stays a few tests of bits.
[[gnu::noinline]] void ChangeMask(int how, SignalSet signals) {
  syscall(SYS_rt_sigprocmask, how, &signals, nullptr, sizeof signals);
}

// Takes signal_number's default action now, from within its handler: the
// end, or a stop. By system calls, as above.
void ActByDefault(int signal_number) {
  Install(signal_number, SIG_DFL);
  ChangeMask(SIG_UNBLOCK, SignalBit(signal_number));
  syscall(SYS_kill, syscall(SYS_getpid), signal_number);
}

void OnEndingSignal(int signal_number) {
  if (destination_fd >= 0) close(destination_fd);
  if (void (*restore)() = restore_terminal) restore();
  if (void (*write)(void*) = write_failures) write(failures_context);
  if (plan.ending_passed_to_commands) {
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

// The steps of a plan, each as SignalStep says.

[[gnu::noinline]] void HandleEach(std::span<const int> signals,
                                  SignalHandler handler) {
  for (int signal_number : signals)
    InstallUnlessIgnored(signal_number, handler);
}

[[gnu::noinline]] void HandleRealTime() {
  // From the kernel's first: SIGRTMIN is a call into the C library, one
  // more to look up at every start, and the C library refuses the ones it
  // keeps for itself all the same.
  for (int signal_number = __SIGRTMIN; signal_number < WaitNoticeSignal();
       ++signal_number)
    InstallUnlessIgnored(signal_number, OnEndingSignal);
}

[[gnu::noinline]] void BlockEvents(SignalSet events) {
  if ((events & SignalBit(SIGCHLD)) != 0) Install(SIGCHLD, SIG_DFL);
  ChangeMask(SIG_BLOCK, events);
}

[[gnu::noinline]] void RestoreDefaults() {
  // The kernel's every signal; the C library refuses the few it keeps for
  // itself, which are at their defaults all the same.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP)
      Set(signal_number, SIG_DFL);
  }
  ChangeMask(SIG_SETMASK, 0);
}

// The steps of one moment; none in a plan of a framework's.
void TakeSteps(SignalSteps steps) {
  if (steps == 0 || plan.owner != SignalOwner::kThisExecutable) return;
  // First, so that the others set on top of the defaults.
  if (steps & SignalStep::kServerBackend) RestoreDefaults();
  if (steps & SignalStep::kDevices) {
    Install(SIGPIPE, SIG_IGN);
    Install(SIGXFSZ, SIG_IGN);
    Install(SIGCHLD, SIG_DFL);
  }
  if (steps & SignalStep::kEnding) HandleEach(kEndingSignals, OnEndingSignal);
  if (steps & SignalStep::kRealTime) HandleRealTime();
  if (steps & SignalStep::kFaults) HandleEach(kFaultSignals, OnFaultSignal);
  if (steps & SignalStep::kScreen) {
    Install(SIGTSTP, OnStop);
    Install(SIGCONT, OnContinue);
    Install(SIGWINCH, OnResize);
  }
  if (steps & SignalStep::kNoticeTimer)
    notice_timer_handled = Install(WaitNoticeSignal(), OnNoticeTimer);
  if (steps & SignalStep::kJobEvents) BlockEvents(kJobEvents);
  if (steps & SignalStep::kChildrenEnd) BlockEvents(kChildrenEnd);
  if (steps & SignalStep::kShellCommand) {
    Install(SIGPIPE, SIG_DFL);
    Install(SIGXFSZ, SIG_DFL);
    Install(SIGTTIN, SIG_IGN);
    Install(SIGTTOU, SIG_IGN);
  }
}

// A later moment's steps, the first time it comes: reached is its mark.
void TakeStepsOnce(bool& reached, SignalSteps steps) {
  if (reached) return;
  reached = true;
  TakeSteps(steps);
}

// The steps taken so far, whatever their moment.
SignalSteps StepsTaken() {
  return plan.at_start |
         (command_started ? plan.once_a_command_starts : SignalSteps{0}) |
         (screen_taken ? plan.once_the_screen_is_taken : SignalSteps{0}) |
         (wait_timed ? plan.once_a_wait_is_timed : SignalSteps{0});
}

}  // namespace

void StartSignals(const SignalPlan& planned) {
  plan = planned;
  command_started = screen_taken = wait_timed = notice_timer_handled = false;
  TakeSteps(plan.at_start);
}

void CommandStarted(int group) {
  if (plan.ending_passed_to_commands) {
    for (volatile sig_atomic_t& slot : command_groups) {
      if (slot > 0) continue;
      slot = group;
      break;
    }
  }
  TakeStepsOnce(command_started, plan.once_a_command_starts);
}

void CommandEnded(int group) {
  for (volatile sig_atomic_t& slot : command_groups) {
    if (slot == group) slot = 0;
  }
}

void ScreenTaken(const ScreenSignals& screen) {
  screen_signals = screen;
  TakeStepsOnce(screen_taken, plan.once_the_screen_is_taken);
}

bool NoticeTimerHandled() {
  TakeStepsOnce(wait_timed, plan.once_a_wait_is_timed);
  return notice_timer_handled;
}

int SignalEventsDescriptor() {
  SignalSteps taken =
      plan.owner == SignalOwner::kThisExecutable ? StepsTaken() : 0;
  SignalSet events =
      ((taken & SignalStep::kJobEvents) != 0 ? kJobEvents : 0) |
      ((taken & SignalStep::kChildrenEnd) != 0 ? kChildrenEnd : 0);
  if (events == 0) {
    errno = EINVAL;
    return -1;
  }
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if ((events & SignalBit(signal_number)) != 0)
      sigaddset(&set, signal_number);
  }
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

void EndBySignal(int signal_number) {
  ActByDefault(signal_number);
  // A signal whose default is to be ignored cannot be the one; all the
  // same, never return to where the handler was called.
  _exit(128 + signal_number);
}

}  // namespace device_io
