// Every signal disposition and every change of the signal mask of the
// programs, of the print server's backends and of what either starts, set
// here and only here, as the executable's plan says: one SignalPlan, named
// once by its main (a child's by its start), whose steps are taken at the
// start or at the later moments it names, each once, and never otherwise.
// (A handler of the plan's that stops the program, or ends it by its
// signal, puts that signal at its default for the moment, and no more.)
// What a program needs done when a signal ends it is put on the end-of-run
// list, and the programs' needs compose: whatever is on the list is done,
// in its order, before the program ends by the signal.
#ifndef DEVICE_IO_SIGNALS_H_
#define DEVICE_IO_SIGNALS_H_

#include <cstddef>
#include <cstdint>

namespace device_io {

// The most devices a program holds open at once, and so the most command
// groups an ending signal is passed on to. Each program checks its own
// table of devices against it when it is compiled.
inline constexpr std::size_t kMostOpenDevices = 2;

// The steps a plan takes, each a bit, so that what is done at one moment
// is one set of them (SignalSteps).
using SignalSteps = std::uint16_t;
struct SignalStep {
  // SIGPIPE and SIGXFSZ ignored, so that a write to a command that has
  // gone, or past a file size limit (ulimit -f), fails with its reason,
  // which is reported, rather than ending the program unseen; SIGCHLD at
  // its default, since commands are waited for (an ignored one, inherited,
  // would have them reaped unseen and their end unknown).
  static constexpr SignalSteps kDevices = 1 << 0;
  // Every signal from outside whose default ends the process (HUP, INT,
  // QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, POLL, PWR, SYS) sees
  // to the end-of-run list and ends the program by itself (and is passed
  // on to its commands, when the plan says so).
  static constexpr SignalSteps kEnding = 1 << 1;
  // The real-time signals likewise, but the wait notices' own.
  static constexpr SignalSteps kRealTime = 1 << 2;
  // A signal of a fault of the program's own (SEGV, BUS, ILL, FPE, ABRT),
  // whose state can no longer be trusted, only puts the terminal back
  // before it ends the program.
  static constexpr SignalSteps kFaults = 1 << 3;
  // A stop, a continue and a resize, with the screen's part in each
  // (ScreenSignals).
  static constexpr SignalSteps kScreen = 1 << 4;
  // The wait notices' timer's signal (wait_notice.h).
  static constexpr SignalSteps kNoticeTimer = 1 << 5;
  // A print job's events, its cancel (SIGTERM) and its children's end
  // (SIGCHLD), blocked, to be read from SignalEventsDescriptor(); SIGCHLD
  // at its default, as above.
  static constexpr SignalSteps kJobEvents = 1 << 6;
  // The children's end alone (SIGCHLD), likewise.
  static constexpr SignalSteps kChildrenEnd = 1 << 7;
  // What a shell gives a command: SIGPIPE and SIGXFSZ at their defaults;
  // and SIGTTIN and SIGTTOU ignored, for a command in a group of its own,
  // which is not the terminal's foreground job: a read of the terminal (a
  // password prompt) or a write with tostop set would stop it for good,
  // and us waiting for it. Ignored, the read fails with EIO and the write
  // goes through.
  static constexpr SignalSteps kShellCommand = 1 << 8;
  // What a print server gives its backends: every disposition at its
  // default, nothing blocked. Taken before the others of its moment.
  static constexpr SignalSteps kServerBackend = 1 << 9;
};

// Whose the signals are: the executable's own, set by its plan; or those
// of a framework it is built on that sets its own (libpappl's printer
// application), and then nothing here sets any, whatever else the plan
// says.
enum class SignalOwner : std::uint8_t { kThisExecutable, kItsFramework };

// An executable's signals: the steps taken at its start, and those that
// come later, at a moment of the run, so that a run that never comes to
// it pays nothing for them. Each moment's steps are taken once, the first
// time it comes.
struct SignalPlan {
  SignalOwner owner = SignalOwner::kThisExecutable;
  SignalSteps at_start = 0;                  // StartSignals
  SignalSteps once_a_command_starts = 0;     // CommandStarted
  SignalSteps once_the_screen_is_taken = 0;  // ScreenTaken
  SignalSteps once_a_wait_is_timed = 0;      // NoticeTimerHandled
  // An ending signal is passed on to the group of each command still
  // running, for a program whose command is part of its job, as in a shell
  // pipeline: a print command cut short cancels its job rather than print
  // part of it.
  bool ending_passed_to_commands = false;
};

// A signal ignored when the executable started (nohup, "&" in sh) stays
// ignored, though a plan has it handled. Each handled signal is blocked
// while its handler runs.

// The plans of what the device library starts, taken in the child just
// before its exec (ChildStart::signals): a device's shell command, a
// print job's printer's backend, and the guard between us and a printer's
// backend that keeps root (child_process.h), which leaves the job's
// cancel blocked as it came: the cancel is its child's to see.
inline constexpr SignalPlan kShellCommandSignals = {
    .at_start = SignalStep::kShellCommand};
inline constexpr SignalPlan kPrintServerBackendSignals = {
    .at_start = SignalStep::kServerBackend};
inline constexpr SignalPlan kGuardSignals = {.at_start =
                                                 SignalStep::kChildrenEnd};
// An executable whose framework owns its signals.
inline constexpr SignalPlan kFrameworkOwnsSignals = {
    .owner = SignalOwner::kItsFramework};

// The executable's plan, named once: by its main, first (a front end's
// through unix_front_end::Start), or by a child's start, just before its
// exec. Its steps at the start are taken now, the others at their moments;
// a plan named again (in a child) starts afresh. Safe after a fork.
void StartSignals(const SignalPlan& plan);

// The device library's record of the commands it runs, for passing an
// ending signal on; a command's start is a moment of the plan.
void CommandStarted(int group);
void CommandEnded(int group);

// A screen's part in a stop, a continue and a resize, each safe in a
// handler: before_stop puts the terminal back before SIGTSTP stops the
// program as its default would; after_continue, once it goes on (from
// that stop, or from a SIGSTOP it did not see), and resized, after
// SIGWINCH, ask for the screen to be drawn anew.
struct ScreenSignals {
  void (*before_stop)() = nullptr;
  void (*after_continue)() = nullptr;
  void (*resized)() = nullptr;
};
// The program takes the terminal for its screen: the screen's part, and
// a moment of the plan.
void ScreenTaken(const ScreenSignals& screen);

// A wait notice's timer is to be armed: a moment of the plan. Whether the
// timer's signal is handled, which restarts the call it interrupts; false
// when the plan has no timer, or the system refused it.
bool NoticeTimerHandled();

// A descriptor on which the signals the plan blocks as events arrive (a
// job's, or its children's end): a signalfd that does not block, closed
// on exec; -1, and errno, when the plan blocks none or the system gives
// none (they stay blocked all the same).
int SignalEventsDescriptor();
// What has arrived there since the last look: bit N-1 for signal N.
std::uint64_t TakeArrivedSignals(int fd);
constexpr std::uint64_t SignalBit(int signal_number) {
  return std::uint64_t{1} << (signal_number - 1);
}

// The end-of-run list, each done in a handler in this order:
// The destination's descriptor (or -1) closed, so that a command reading
// it sees the end of its input and finishes printing by itself.
void CloseAtEnd(int fd);
// The terminal's settings put back (on a fault too), by restore, which
// must be safe in a handler; nullptr: none.
void RestoreAtEnd(void (*restore)());
// The failures kept written, by write(context), safe in a handler.
void WriteAtEnd(void (*write)(void* context), void* context);

// Ends the process by signal_number as its default action would, from
// within its handler, or as a child that ended by it (a guard).
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace device_io

#endif  // DEVICE_IO_SIGNALS_H_
