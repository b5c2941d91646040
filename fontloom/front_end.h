// fontloom's front end on a Unix command line: reads the options, gives the
// help, the version or the refusal, binds the destination -o names (or
// PRN), and runs the menus, or the settings and files without the screen;
// returns the exit status.
#ifndef FONTLOOM_FRONT_END_H_
#define FONTLOOM_FRONT_END_H_

#include <span>

#include "unix_front_end/front_end.h"

namespace fontloom {

// fontloom to the shared front end: its texts and its signals.
extern const unix_front_end::Program kProgram;

// 0; 1 when anything failed; kUsageStatus when the command line, or the
// destination it names, is refused. Help, the version and a refusal open
// nothing.
int run_front_end(std::span<const char* const> arguments);

}  // namespace fontloom

#endif  // FONTLOOM_FRONT_END_H_
