// velmark: sets a dot-matrix printer's print modes from command-line words.
#include <unistd.h>

#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "device_io/wait_notice.h"
#include "front_end.h"
#include "platform/posix_device_system.h"

int main(int argc, char** argv) {
  // Before anything is opened: no device may become a standard descriptor.
  device_io::OpenStandardDescriptors();
  device_io::PrepareSignalsForDevices();
  // Interrupted, the printer's command goes with us, as in a pipeline: a
  // print job cut short is cancelled, not printed in part.
  device_io::PassEndingSignalsToCommands();
  // No screen of our own: a printer that keeps us waiting is said on the
  // standard error.
  device_io::SayWaitsOnStandardError("velmark");
  velmark::PosixDeviceSystem system(argc, argv);
  int status = velmark::RunVelmark(system);
  // Everything went out with write(2) and the devices are closed: there is
  // no stdio buffer or exit handler of ours for exit() to see to.
  _exit(status);
}
