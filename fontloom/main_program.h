// fontloom's body: start-up, the top loop under the banner, the menu loop
// and quit.
#ifndef FONTLOOM_MAIN_PROGRAM_H_
#define FONTLOOM_MAIN_PROGRAM_H_

#include <string_view>

#include "console.h"
#include "destination.h"
#include "platform.h"

namespace fontloom {

void show_banner(Console& console);

// Runs fontloom to its quit or to the end of input, starting with the
// destination named: the screen is ended, then the destination closed. A
// destination that must open and does not ends the run before the screen
// is begun. Whether anything failed is the platform's to tell.
void run_fontloom(Platform& platform,
                  std::string_view start = kDefaultDestination,
                  bool start_must_open = false);

}  // namespace fontloom

#endif  // FONTLOOM_MAIN_PROGRAM_H_
