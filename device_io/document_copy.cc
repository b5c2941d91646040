#include "device_io/document_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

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
constexpr std::size_t kCopyBufferSize = 256 * 1024;
char copy_buffer[kCopyBufferSize];

using ReadWait = DocumentTarget::ReadWait;

// Reads once into buffer, at most size bytes, waiting for a standard
// input that is set not to block: its file description is shared with the
// shell, so it stays as it is. kReadable with the bytes got, or why not.
ReadWait ReadSome(int fd, DocumentTarget& target, char* buffer,
                  std::size_t size, std::size_t& got, Reason* why) {
  for (;;) {
    ssize_t read_now = read(fd, buffer, size);
    if (read_now >= 0) {
      got = static_cast<std::size_t>(read_now);
      return ReadWait::kReadable;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      SetErrno(why, errno);
      return ReadWait::kReadFailed;
    }
    ReadWait waited = target.WaitUntilReadable(fd, why);
    if (waited != ReadWait::kReadable) return waited;
  }
}

// Whether a copy that could not go on now waits for its source: a source
// with nothing to read yet, rather than an output that is full.
bool SourceIsEmpty(int in) {
  pollfd readable{in, POLLIN, 0};
  return poll(&readable, 1, 0) == 0;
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

namespace {

// One way of moving the rest of in into a stream, and whether its errors
// but EPIPE are the source's (a pipe as the output fails with EPIPE
// alone).
struct StreamMove {
  long (*move)(int in, int out);
  bool source_errors;
};

Copied MoveIntoStream(int in, const StreamSide& out, const StreamMove& how,
                      Reason* why) {
  bool any = false;
  for (;;) {
    long moved = how.move(in, out.fd);
    if (moved > 0) {
      any = true;
      continue;
    }
    if (moved == 0) return Copied::kAll;
    int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // The output is full, or a source that can be empty has nothing yet.
      bool waited = out.wait_until_readable != nullptr && SourceIsEmpty(in)
                        ? out.wait_until_readable(out.owner, in, why)
                        : out.wait_until_writable(out.owner, why);
      if (!waited) return Copied::kFailed;
      continue;
    }
    if (!any && CannotCopyHere(error)) return Copied::kNotHere;
    if (how.source_errors && error != EPIPE) {
      SetErrno(why, error);
      return Copied::kReadFailed;
    }
    out.failed(out.owner, error, why);
    return Copied::kFailed;
  }
}

}  // namespace

Copied SendToStream(int in, const StreamSide& out, Reason* why) {
  // By syscall(2), as the copy to a file.
  constexpr StreamMove kSendfile{[](int from, int to) {
                                   return syscall(SYS_sendfile, to, from,
                                                  nullptr, kCopyChunk);
                                 },
                                 false};
  return MoveIntoStream(in, out, kSendfile, why);
}

Copied SpliceToPipe(int in, const StreamSide& out, Reason* why) {
  constexpr StreamMove kSplice{[](int from, int to) -> long {
                                 return splice(
                                     from, nullptr, to, nullptr, kCopyChunk,
                                     SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
                               },
                               true};
  return MoveIntoStream(in, out, kSplice, why);
}

Sent SendDocument(int in, DocumentTarget& target, Reason* why) {
  return SendDocument(in, target, copy_buffer, why);
}

Sent SendDocument(int in, DocumentTarget& target, std::span<char> buffer,
                  Reason* why) {
  switch (target.CopyFrom(in, why)) {
    case Copied::kAll:
      return Sent::kSent;
    case Copied::kFailed:
      return Sent::kWriteFailed;
    case Copied::kReadFailed:
      return Sent::kReadFailed;
    case Copied::kNotHere:
      break;
  }
  // The first read up to the buffer's next multiple in the output.
  std::size_t size = buffer.size() - target.OutputOffset() % buffer.size();
  for (;; size = buffer.size()) {
    std::size_t got = 0;
    switch (ReadSome(in, target, buffer.data(), size, got, why)) {
      case ReadWait::kReadable:
        break;
      case ReadWait::kReadFailed:
        return Sent::kReadFailed;
      case ReadWait::kStopped:
        return Sent::kWriteFailed;
    }
    if (got == 0) return Sent::kSent;
    if (!target.Write(buffer.data(), got, why)) return Sent::kWriteFailed;
  }
}

}  // namespace device_io
