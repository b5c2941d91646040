// fontloom's body: start-up, the top loop under the banner, the menu loop
// and quit.
#ifndef FONTLOOM_MAIN_PROGRAM_H_
#define FONTLOOM_MAIN_PROGRAM_H_

#include "console.h"
#include "platform.h"

namespace fontloom {

void show_banner(Console& console);

// Runs fontloom to its quit or to the end of input: the screen is ended,
// then the destination closed. Whether anything failed is the platform's
// to tell.
void run_fontloom(Platform& platform);

}  // namespace fontloom

#endif  // FONTLOOM_MAIN_PROGRAM_H_
