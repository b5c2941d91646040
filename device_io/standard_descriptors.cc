#include "device_io/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "device_io/descriptor.h"

namespace device_io {
namespace {

std::array<bool, STDERR_FILENO + 1> closed_at_start{};

}  // namespace

void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closed_at_start[static_cast<std::size_t>(fd)] = true;
    // open gives the lowest free descriptor, which is fd itself: the ones
    // below it are open by now.
    open("/dev/null", O_RDWR | O_NOCTTY);
  }
}

bool WasClosedAtStart(int fd) {
  return fd >= STDIN_FILENO && fd <= STDERR_FILENO &&
         closed_at_start[static_cast<std::size_t>(fd)];
}

bool WriteStandardOutput(std::string_view text, Reason& why) {
  if (WasClosedAtStart(STDOUT_FILENO)) {
    why.SetErrno(EBADF);
    return false;
  }
  return WriteFully(STDOUT_FILENO, text.data(), text.size(), &why);
}

}  // namespace device_io
