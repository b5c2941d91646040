/*
 * Loops over write until the buffer is used up, leaving a full non-blocking descriptor to the
 * caller's wait, whose own reason for giving up reaches the caller through why.
 */
#include "device_io/descriptor.h"

#include <errno.h>

namespace device_io {

bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why,
                const WritableWait* wait) {
  const char* next = static_cast<const char*>(bytes);
  // A count of 0 succeeds without touching fd.
  while (count > 0) {
    ssize_t written = write(fd, next, count);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EAGAIN && wait != nullptr) {
        if (!wait->wait(wait->owner, why)) return false;
        continue;
      }
      // A write that takes nothing would be tried for ever.
      SetErrno(why, written < 0 ? errno : EIO);
      return false;
    }
    // After a short write, say 3 of 5 bytes, next moves on by 3 and 2 remain.
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace device_io
