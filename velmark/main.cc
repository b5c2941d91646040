// velmark: sets a dot-matrix printer's print modes from command-line words.
#include <signal.h>

#include "mode_setter.h"
#include "platform/posix_device_system.h"

int main(int argc, char** argv) {
  // A pipe command that dies early must be a reported failure, not our end.
  signal(SIGPIPE, SIG_IGN);
  velmark::PosixDeviceSystem system(argc, argv);
  velmark::ModeSetter run(system);
  return run.Run();
}
