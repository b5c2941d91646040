// velmark: sets a dot-matrix printer's print modes from command-line words.
#include <unistd.h>

#include "front_end.h"
#include "platform/posix_device_system.h"

int main(int argc, char** argv) {
  unix_front_end::Start(velmark::kProgram);
  velmark::PosixDeviceSystem system(argc, argv);
  int status = velmark::RunVelmark(system);
  // Everything went out with write(2) and the devices are closed: there is
  // no stdio buffer or exit handler of ours for exit() to see to.
  _exit(status);
}
