#include "device_io/device.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace device_io {
namespace {

bool SetNonBlocking(int fd, bool on, Reason* why) {
  int flags = fcntl(fd, F_GETFL);
  int wanted = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (flags < 0 || (wanted != flags && fcntl(fd, F_SETFL, wanted) < 0)) {
    SetErrno(why, errno);
    return false;
  }
  return true;
}

// isatty's own test, without one more library call to look up at every
// start.
bool IsTerminal(int fd) {
  termios settings{};
  return ioctl(fd, TCGETS, &settings) == 0;
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return fstatat(fd, "", &info, AT_EMPTY_PATH) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void Device::SetLabel(std::string_view name, std::string_view binding) {
  name_ = name;
  binding_ = binding;
}

void Device::Take(Kind kind, OwnedFd fd, bool polled) {
  fd_ = std::move(fd);
  if (kind != Kind::kCommand && command_.started()) command_ = CommandProcess();
  kind_ = kind;
  standard_stream_ = -1;
  polled_ = polled;
  regular_file_ = false;
  terminal_ = false;
  gone_ = false;
  gone_reason_.Clear();
}

bool Device::OpenPath(const char* path, PathMode mode, Reason* why) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_APPEND;
  if (mode == PathMode::kAppendOrCreate) flags |= O_CREAT;
  if (mode == PathMode::kCreateOrTruncate) flags |= O_CREAT | O_TRUNC;
  OwnedFd fd;
  do {
    fd.Reset(open(path, flags, 0666));
  } while (!fd.is_open() && errno == EINTR);
  struct stat info {};
  if (!fd.is_open()) {
    int error = errno;
    if (why != nullptr)
      why->SetErrno(error, error == ENXIO &&
                                   fstatat(AT_FDCWD, path, &info, 0) == 0 &&
                                   S_ISFIFO(info.st_mode)
                               ? "no reader on the FIFO"
                               : std::string_view());
    return false;
  }
  // A FIFO or a terminal is ours to keep without blocking, and poll sees
  // when it stalls. Anything else blocks as usual: a printer port without
  // blocking would say "try again" for as long as the printer is busy.
  bool polled = fstatat(fd.get(), "", &info, AT_EMPTY_PATH) == 0 &&
                (S_ISFIFO(info.st_mode) ||
                 (S_ISCHR(info.st_mode) && IsTerminal(fd.get())));
  if (!polled && !SetNonBlocking(fd.get(), false, why)) return false;
  Take(Kind::kPath, std::move(fd), polled);
  regular_file_ = S_ISREG(info.st_mode);
  terminal_ = polled && S_ISCHR(info.st_mode);
  return true;
}

bool Device::OpenStandardStream(int stream, Reason* why) {
  OwnedFd fd(fcntl(stream, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!fd.is_open()) {
    SetErrno(why, errno);
    return false;
  }
  // The file description is shared with whoever started us: its flags
  // stay as they are.
  Take(Kind::kPath, std::move(fd), false);
  standard_stream_ = stream;
  regular_file_ = IsRegularFile(fd_.get());
  return true;
}

bool Device::OpenCommand(const char* command, Reason* why) {
  // Started in place: a command of ours that was open goes only once the
  // new one runs, as the other kinds keep theirs when they fail to open.
  OwnedFd input;
  if (!command_.Start(command, input, why)) return false;
  Take(Kind::kCommand, std::move(input), false);
  polled_ = SetNonBlocking(fd_.get(), true, nullptr);
  return true;
}

bool Device::OpenSocket(std::string_view host_and_port, Reason* why,
                        const Timeouts& timeouts) {
  OwnedFd socket;
  if (!ConnectToPrinter(host_and_port, timeouts, Notice(WaitKind::kAnswer),
                        wake_, socket, why))
    return false;
  // A socket too: with SIGPIPE ignored, a printer that has gone is EPIPE.
  Take(Kind::kSocket, std::move(socket), true);
  drain_milliseconds_ = timeouts.drain_milliseconds;
  return true;
}

bool Device::Fail(const Reason& reason, Reason* why) {
  if (why != nullptr) *why = reason;
  return false;
}

bool Device::Gone(const Reason& reason, Reason* why) {
  gone_ = true;
  gone_reason_ = reason;
  return Fail(reason, why);
}

bool Device::CommandHasEnded() {
  return kind_ == Kind::kCommand && command_.HasEnded(wake_);
}

bool Device::Ended(Reason* why) {
  if (!CommandHasEnded()) return false;
  if (why != nullptr) command_.EndedReason(0, *why);
  return true;
}

ssize_t Device::WriteOnce(const char* bytes, std::size_t count) {
  if (polled_) return write(fd_.get(), bytes, count);
  WaitNotice notice = Notice(WaitKind::kData);
  notice.Arm();
  ssize_t written = write(fd_.get(), bytes, count);
  int error = errno;
  notice.Disarm();
  errno = error;
  return written;
}

bool Device::WaitUntilWritable(std::size_t unsent, Reason* why) {
  std::array<pollfd, 2> fds{
      {{fd_.get(), POLLOUT, 0}, {command_.watch_fd(), POLLIN, 0}}};
  nfds_t count = kind_ == Kind::kCommand && command_.watch_fd() >= 0 ? 2 : 1;
  if (PollWithNotice(fds.data(), count, kNoDeadline, Notice(WaitKind::kData),
                     wake_) < 0) {
    SetErrno(why, errno);
    return false;
  }
  if (count == 2 && (fds[1].revents & POLLIN) != 0 && CommandHasEnded()) {
    Reason reason;
    command_.EndedReason(unsent, reason);
    return Gone(reason, why);
  }
  // Writable, or an error that the next write tells.
  return true;
}

bool Device::Ready(std::size_t count, Reason* why) {
  if (!is_open()) {
    SetErrno(why, EBADF);
    return false;
  }
  if (gone_) return Fail(gone_reason_, why);
  // A command that has ended takes nothing more, and a printer that has
  // hung up neither: better a failed send than bytes that go nowhere.
  Reason reason;
  switch (kind_) {
    case Kind::kCommand:
      if (!CommandHasEnded()) return true;
      command_.EndedReason(count, reason);
      return Gone(reason, why);
    case Kind::kSocket:
      if (!PrinterHasGone(fd_.get(), wake_, reason)) return true;
      return Gone(reason, why);
    case Kind::kPath:
    case Kind::kNone:
      return true;
  }
  return true;
}

bool Device::Write(const void* bytes, std::size_t count, Reason* why) {
  if (count == 0) return is_open() || Ready(count, why);
  if (!Ready(count, why)) return false;
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = WriteOnce(next, count);
    if (written > 0) {
      next += written;
      count -= static_cast<std::size_t>(written);
      continue;
    }
    int error = written < 0 ? errno : EIO;  // nothing taken: never again
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (!WaitUntilWritable(count, why)) return false;
      continue;
    }
    return WriteFailed(error, count, why);
  }
  return true;
}

bool Device::WriteFailed(int error, std::size_t unsent, Reason* why) {
  Reason reason;
  reason.SetErrno(error);
  switch (kind_) {
    case Kind::kCommand:
      // A command that stopped reading has most likely ended: how it
      // ended says more than "Broken pipe".
      if (error == EPIPE && CommandHasEnded())
        command_.EndedReason(unsent, reason);
      // A command or a printer that failed a write takes nothing more.
      return Gone(reason, why);
    case Kind::kSocket:
      return Gone(reason, why);
    case Kind::kPath:
    case Kind::kNone:
      return Fail(reason, why);
  }
  return Fail(reason, why);
}

bool Device::WaitUntilWritableFor(void* device, Reason* why) {
  return static_cast<Device*>(device)->WaitUntilWritable(0, why);
}

void Device::WriteFailedFor(void* device, int error, Reason* why) {
  static_cast<Device*>(device)->WriteFailed(error, 0, why);
}

Copied Device::CopyFrom(int in, Reason* why) {
  if (!IsRegularFile(in)) return Copied::kNotHere;
  if (!Ready(1, why)) return Copied::kFailed;
  if (regular_file_) {
    // copy_file_range will not write a file open to append, and turning
    // O_APPEND off for the copy would write over what another writer of
    // the same file (a spool file, a log opened with >>) appends
    // meanwhile: such a file is written through the buffer, every write
    // at its end.
    int flags = fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0) return Copied::kNotHere;
    return CopyToFile(in, fd_.get(), Notice(WaitKind::kData), why);
  }
  if (!polled_) return Copied::kNotHere;
  // Waits and failures as a write's own.
  StreamSide side{fd_.get(), WaitUntilWritableFor, WriteFailedFor, this};
  return SendToStream(in, side, why);
}

std::uint64_t Device::OutputOffset() {
  // Written at its end: its size, as far as it matters here.
  struct stat info {};
  if (!regular_file_ || fstatat(fd_.get(), "", &info, AT_EMPTY_PATH) != 0)
    return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool Device::DrainTerminal(Reason& reason) {
  // tcdrain, by the call it makes: one more library function would be one
  // more look-up at every start. Its wait is the driver's, which poll
  // cannot see: the timer says it.
  WaitNotice notice = Notice(WaitKind::kData);
  notice.Arm();
  int result = 0;
  do {
    result = ioctl(fd_.get(), TCSBRK, 1);
  } while (result != 0 && errno == EINTR);
  int error = errno;
  notice.Disarm();
  if (result == 0) return true;
  reason.SetErrno(error);
  return false;
}

bool Device::Close(Reason* why) {
  if (!is_open()) return true;
  Reason reason;
  bool ok = true;
  if (gone_) {
    // Said once already, and said the same.
    reason = gone_reason_;
    ok = false;
  } else if (kind_ == Kind::kSocket) {
    ok = DrainToPrinter(fd_.get(), drain_milliseconds_, Notice(WaitKind::kData),
                        wake_, reason);
  } else if (terminal_) {
    ok = DrainTerminal(reason);
  }
  if (int error = fd_.Close(); error != 0 && ok) {
    reason.SetErrno(error);
    ok = false;
  }
  if (kind_ == Kind::kCommand) {
    WaitNotice notice = Notice(WaitKind::kCommandEnd);
    if (gone_) {
      Reason ignored;
      command_.Wait(notice, wake_, ignored);
    } else if (!command_.Wait(notice, wake_, reason)) {
      ok = false;
    } else if (command_.EndedBadly()) {
      command_.EndedReason(0, reason);
      ok = false;
    }
  }
  Take(Kind::kNone, OwnedFd(), false);
  if (!ok && why != nullptr) *why = reason;
  return ok;
}

}  // namespace device_io
