// A descriptor of our own, closed once by whoever holds it last, so that
// none is closed by hand (but in a forked child on its way to an exec,
// and by the handler of a signal that ends the program, where no owner
// runs); and the full write that every text and the backends' pipes go
// through: messages, the help, the screen, the notices, a child's start
// gate, a print job's pipe (a device writes by a loop of its own, with
// its waits and notices).
#ifndef DEVICE_IO_DESCRIPTOR_H_
#define DEVICE_IO_DESCRIPTOR_H_

#include <errno.h>
#include <unistd.h>

#include <cstddef>

#include "device_io/reason.h"

namespace device_io {

class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { Reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Hands the descriptor on, no longer ours.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes ours, if any, and takes fd in its place.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes it now: 0, or close(2)'s error (a printer may refuse the last
  // bytes only now, EIO). After EINTR it is closed all the same on Linux,
  // and nothing was lost.
  int Close() {
    int fd = Release();
    if (fd < 0 || close(fd) == 0) return 0;
    return errno == EINTR ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// How a write to a descriptor that does not block waits until it takes
// more: false, and why, when it never will (its reader has ended, the job
// is cancelled).
struct WritableWait {
  bool (*wait)(void* owner, Reason* why);
  void* owner;
};

// write(2) until all count bytes are out, through EINTR and short writes,
// and with wait, through EAGAIN. Safe in a signal handler, without wait.
bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why,
                const WritableWait* wait = nullptr);

}  // namespace device_io

#endif  // DEVICE_IO_DESCRIPTOR_H_
