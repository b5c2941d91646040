// Raw mode for the whole run when standard input is a terminal, and the
// terminal's own settings back on every way out, signals included.
#ifndef FONTLOOM_PLATFORM_TERMINAL_H_
#define FONTLOOM_PLATFORM_TERMINAL_H_

#include "device_io/reason.h"
#include "platform/failure_log.h"

namespace fontloom {

// Saves the settings of the terminal on standard input, puts them on the
// end-of-run list (an ending signal, or a fault, restores them), has
// them restored at a stop and raw mode again after it (the screen's part
// in its signals, device_io/signals.h), and enters raw mode. True when
// standard input is no terminal; false, and why, when raw mode could not
// be had (the settings are then as they were).
bool enter_raw_mode(device_io::Reason& why);
// Puts the saved settings back; writes nothing to the screen. False, and
// why, when they could not be put back, but for a terminal that has hung
// up, which has no settings left to restore.
bool restore_terminal(device_io::Reason& why);
// True once after the program was continued from a stop (raw mode is on
// again) or its terminal was resized: the screen is to be drawn anew.
bool take_redraw();
// Readable once a redraw is asked for, so that a wait that polls it sees
// a signal however late it lands; -1 without a terminal.
int redraw_wake_fd();
// The destination's descriptor (or -1), on the end-of-run list: closed by
// an ending signal before the program ends, so that a command reading it
// sees the end of its input and finishes printing by itself.
void close_on_ending_signal(int fd);
// The failures an ending signal writes to the standard error, once the
// terminal is restored: on the end-of-run list.
void report_on_ending_signal(FailureLog* failures);

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_TERMINAL_H_
