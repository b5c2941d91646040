#include "device_io/document_copy.h"

#include <errno.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "device_io/device.h"

namespace device_io {
namespace {

// The most one call of the system's copy is asked to move: little enough
// that each call ends well within the stall notice's time on a slow disk,
// so that a copy that goes on is never said to be waiting.
constexpr std::size_t kCopyChunk = std::size_t{4} << 20;

// What a copy call says when it cannot be used between these two ends.
bool CannotCopyHere(int error) {
  return error == EINVAL || error == ENOSYS || error == EXDEV ||
         error == EOPNOTSUPP || error == EBADF || error == ESPIPE;
}

// One buffer for every file: far more than a channel's block, so that a
// document goes out at the speed the devices allow.
constexpr std::size_t kCopyBufferSize = 128 * 1024;
char copy_buffer[kCopyBufferSize];

// Reads once, waiting for a standard input that is set not to block: its
// file description is shared with the shell, so it stays as it is.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace

Copied CopyToFile(int in, int out, const WaitNotice& notice, Reason* why) {
  bool any = false;
  for (;;) {
    // By syscall(2): one library call fewer to look up at every start.
    notice.Arm();
    long moved =
        syscall(SYS_copy_file_range, in, nullptr, out, nullptr, kCopyChunk, 0);
    int error = errno;
    notice.Disarm();
    if (moved > 0) {
      any = true;
      continue;
    }
    if (moved == 0) return Copied::kAll;
    if (error == EINTR) continue;
    if (!any && CannotCopyHere(error)) return Copied::kNotHere;
    SetErrno(why, error);
    return Copied::kFailed;
  }
}

Copied SendToStream(int in, const StreamSide& out, Reason* why) {
  bool any = false;
  for (;;) {
    long moved = syscall(SYS_sendfile, out.fd, in, nullptr, kCopyChunk);
    if (moved > 0) {
      any = true;
      continue;
    }
    if (moved == 0) return Copied::kAll;
    int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (!out.wait_until_writable(out.device, why)) return Copied::kFailed;
      continue;
    }
    if (!any && CannotCopyHere(error)) return Copied::kNotHere;
    out.failed(out.device, error, why);
    return Copied::kFailed;
  }
}

Sent SendDocument(int in, Device& device, Reason* why) {
  switch (device.CopyFrom(in, why)) {
    case Copied::kAll:
      return Sent::kSent;
    case Copied::kFailed:
      return Sent::kWriteFailed;
    case Copied::kNotHere:
      break;
  }
  for (;;) {
    ssize_t got = ReadSome(in, copy_buffer, kCopyBufferSize);
    if (got < 0) {
      SetErrno(why, errno);
      return Sent::kReadFailed;
    }
    if (got == 0) return Sent::kSent;
    if (!device.Write(copy_buffer, static_cast<std::size_t>(got), why))
      return Sent::kWriteFailed;
  }
}

}  // namespace device_io
