// A run without the screen: the settings and files of the command line,
// strictly in its order, through one opening of the destination.
#ifndef FONTLOOM_BATCH_RUN_H_
#define FONTLOOM_BATCH_RUN_H_

#include <span>
#include <string_view>

#include "command_line.h"
#include "platform.h"

namespace fontloom {

// Sends each step as the menus send it (the test page line by line, as
// T does) and each file whole; the first that does not go out ends the
// run. Whether anything failed is the platform's to tell.
void run_batch(Platform& platform, std::string_view destination,
               std::span<const BatchStep> steps);

}  // namespace fontloom

#endif  // FONTLOOM_BATCH_RUN_H_
