// The signal set-up of a program that writes to devices, and of the
// commands it starts for them.
#ifndef DEVICE_IO_SIGNALS_H_
#define DEVICE_IO_SIGNALS_H_

namespace device_io {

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

using SignalHandler = void (*)(int);

// handler for every signal from outside whose default ends the process:
// HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, POLL, PWR,
// SYS and the real-time signals (but the one of the wait notices). A
// signal ignored when the program started (nohup, "&" in sh) stays
// ignored. Each is blocked while the handler runs.
void HandleEndingSignals(SignalHandler handler);
// handler for the signals of a fault of the program's own: SEGV, BUS, ILL,
// FPE and ABRT.
void HandleFaultSignals(SignalHandler handler);

// For a program whose command is part of its job, as in a shell pipeline:
// an ending signal (HUP, INT, QUIT, TERM and the others of
// HandleEndingSignals, but the real-time ones) is passed on to the
// group of each command still running before the program ends by it, so
// that a print command cut short cancels its job rather than print part
// of it. The handlers are installed once a command starts.
void PassEndingSignalsToCommands();
// The device library's record of the commands it runs, for the above.
void CommandStarted(int group);
void CommandEnded(int group);

// Ends the process by signal_number as its default action would, from
// within its handler.
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace device_io

#endif  // DEVICE_IO_SIGNALS_H_
