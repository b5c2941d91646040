// Raw mode for the whole run when standard input is a terminal, and the
// terminal's own settings back on every way out, signals included.
#ifndef FONTLOOM_PLATFORM_TERMINAL_H_
#define FONTLOOM_PLATFORM_TERMINAL_H_

namespace fontloom {

// Saves the settings of the terminal on standard input, enters raw mode and
// installs the handlers that restore it. Does nothing when standard input
// is no terminal.
void enter_raw_mode();
// Puts the saved settings back; writes nothing to the screen.
void restore_terminal();
// True once after the program was continued from a stop: raw mode is on
// again, and the screen is to be drawn anew.
bool take_resumed();
// The destination's descriptor (or -1), closed by an ending signal before
// the program ends, so that a command reading it sees the end of its input
// and finishes printing by itself.
void close_on_ending_signal(int fd);

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_TERMINAL_H_
