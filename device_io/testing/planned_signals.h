// What each step of a signal plan (device_io/signals.h) leaves in a
// process's masks, written out on its own: the oracle that the tests hold
// the programs, the backends and what they start to, at the moments their
// plans name.
#ifndef DEVICE_IO_TESTING_PLANNED_SIGNALS_H_
#define DEVICE_IO_TESTING_PLANNED_SIGNALS_H_

#include <signal.h>

#include "testing/signal_masks.h"

namespace device_io::test {

using printer_testing::signal_range;
using printer_testing::signal_set;
using printer_testing::SignalMasks;
using printer_testing::SignalSet;

// devices: ignored (and SIGCHLD at its default).
inline const SignalSet kDevicesIgnored = signal_set({SIGPIPE, SIGXFSZ});
// ending: caught.
inline const SignalSet kEndingCaught =
    signal_set({SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSYS});
// The wait notices' timer's signal, the last; caught by notice_timer.
inline const SignalSet kNoticeTimerCaught = signal_set({SIGRTMAX});
// real_time: caught, those the C library leaves to programs but the
// notices' timer's.
inline const SignalSet kRealTimeCaught = signal_range(SIGRTMIN, SIGRTMAX - 1);
// faults: caught.
inline const SignalSet kFaultsCaught =
    signal_set({SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT});
// screen: caught.
inline const SignalSet kScreenCaught = signal_set({SIGTSTP, SIGCONT, SIGWINCH});
// job_events, and children_end: blocked.
inline const SignalSet kJobEventsBlocked = signal_set({SIGTERM, SIGCHLD});
inline const SignalSet kChildrenEndBlocked = signal_set({SIGCHLD});
// shell_command: ignored (SIGPIPE and SIGXFSZ at their defaults).
inline const SignalSet kShellCommandIgnored = signal_set({SIGTTIN, SIGTTOU});

}  // namespace device_io::test

#endif  // DEVICE_IO_TESTING_PLANNED_SIGNALS_H_
