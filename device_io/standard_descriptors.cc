#include "device_io/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace device_io {

void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is fd itself: the ones
    // below it are open by now.
    open("/dev/null", O_RDWR | O_NOCTTY);
  }
}

}  // namespace device_io
