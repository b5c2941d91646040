// velmark: sets a dot-matrix printer's print modes from command-line words.
#include <signal.h>
#include <unistd.h>

#include "device_io/standard_descriptors.h"
#include "mode_setter.h"
#include "platform/posix_device_system.h"

int main(int argc, char** argv) {
  // Before anything is opened: no device may become a standard descriptor.
  device_io::OpenStandardDescriptors();
  // A pipe command that dies early must be a reported failure, not our end.
  signal(SIGPIPE, SIG_IGN);
  // Our commands are waited for: an ignored SIGCHLD, inherited from whoever
  // started us, would have them reaped unseen and their end unknown.
  signal(SIGCHLD, SIG_DFL);
  velmark::PosixDeviceSystem system(argc, argv);
  velmark::ModeSetter run(system);
  int status = run.Run();
  // Everything went out with write(2) and the devices are closed: there is
  // no stdio buffer or exit handler of ours for exit() to see to.
  _exit(status);
}
