// velmark's front end on a Unix command line: reads the options, gives the
// help, the version or the refusal, readies the devices, runs the mode
// setter and says the exit status.
#ifndef VELMARK_FRONT_END_H_
#define VELMARK_FRONT_END_H_

#include "device_system.h"

namespace velmark {

// The exit status: 0; 1 after a failure report or a file that could not be
// printed; kUsageStatus when the command line or the printer named is
// refused. Help, the version and a refusal open no device.
int RunVelmark(DeviceSystem& system);

}  // namespace velmark

#endif  // VELMARK_FRONT_END_H_
