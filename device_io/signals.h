// Every signal disposition and mask of a program that writes to devices,
// of the print server's backends, and of what either starts, set here and
// only here: the ending signals, the faults, a stop and a continue, a
// resize, the wait notices' timer, a print job's events, and a child's
// signals before it runs.
// What a program needs done when a signal ends it is put on the end-of-run
// list, and the programs' needs compose: whatever is on the list is done,
// in its order, before the program ends by the signal.
#ifndef DEVICE_IO_SIGNALS_H_
#define DEVICE_IO_SIGNALS_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace device_io {

// The most devices a program holds open at once, and so the most command
// groups an ending signal is passed on to. Each program checks its own
// table of devices against it when it is compiled.
inline constexpr std::size_t kMostOpenDevices = 2;

// SIGPIPE and SIGXFSZ ignored, so that a write to a command that has gone,
// or past a file size limit (ulimit -f), fails with its reason, which is
// reported, rather than ending the program unseen; SIGCHLD at its default,
// since commands are waited for (an ignored one, inherited, would have
// them reaped unseen and their end unknown).
void PrepareSignalsForDevices();

// In a command just started, before it runs: SIGPIPE and SIGXFSZ back at
// their defaults, as a shell would give them, and SIGTTIN and SIGTTOU
// ignored, since it runs in a group of its own.
void ResetSignalsForCommand();

// In a child about to run a program that expects what a print server
// gives its backends: every disposition at its default, nothing blocked.
void RestoreDefaultSignals();

// The signals of the events a wait must see among others (a print job's
// cancel, SIGTERM, and its children's end, SIGCHLD): blocked, and read
// from the descriptor returned, a signalfd that does not block, closed on
// exec; -1 when the system gives none (they stay blocked all the same). A
// SIGCHLD among them is put at its default too: an ignored one, inherited,
// would have the children reaped unseen.
int BlockSignalsIntoDescriptor(std::span<const int> signals);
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
// The signal passed on to the group of each command still running, for a
// program whose command is part of its job, as in a shell pipeline: a
// print command cut short cancels its job rather than print part of it.
// The handlers of the ending signals (not the real-time ones) are
// installed once a command starts, so that a run without one pays nothing
// for them.
void PassEndingSignalsToCommands();
// The device library's record of the commands it runs, for the above.
void CommandStarted(int group);
void CommandEnded(int group);

// From now on, every signal from outside whose default ends the process
// (HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, POLL, PWR,
// SYS and the real-time signals but the wait notices' own) sees to the
// end-of-run list and ends the program by itself; a signal of a fault of
// the program's own (SEGV, BUS, ILL, FPE, ABRT), whose state can no longer
// be trusted, only puts the terminal back. A signal ignored when the
// program started (nohup, "&" in sh) stays ignored. Each is blocked while
// its handler runs.
void HandleEndingSignals();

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
void HandleScreenSignals(const ScreenSignals& screen);

// The wait notices' timer: handler for their signal, which restarts the
// call it interrupts. False when it cannot be had.
bool HandleNoticeSignal(int signal_number, void (*handler)(int));

// Ends the process by signal_number as its default action would, from
// within its handler.
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace device_io

#endif  // DEVICE_IO_SIGNALS_H_
