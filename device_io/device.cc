#include "device_io/device.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "device_io/signals.h"
#include "device_io/socket_address.h"

namespace device_io {
namespace {

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A deadline that has passed leaves 0: a timeout, never poll's endless -1.
int MillisecondsLeft(long long deadline) {
  long long left = deadline - NowMilliseconds();
  return left < 0 ? 0 : static_cast<int>(left);
}

// poll(2) until one of fds is ready or the deadline (kNoDeadline: none):
// the number ready, 0 when the time is up, -1 on an error. A signal
// goes on waiting for the time that is left. A screen to be drawn again
// meanwhile is drawn, with the notice shown (when there is one) after it.
constexpr long long kNoDeadline = -1;
int PollUntil(pollfd* fds, nfds_t count, long long deadline,
              const WaitNotice* shown = nullptr) {
  std::array<pollfd, 4> watched{};
  if (count >= watched.size()) {
    errno = EINVAL;
    return -1;
  }
  for (;;) {
    std::copy_n(fds, count, watched.begin());
    watched[count] = {RedrawWakeFd(), POLLIN, 0};
    int timeout = deadline == kNoDeadline ? -1 : MillisecondsLeft(deadline);
    int result = poll(watched.data(), count + 1, timeout);
    if (result < 0 && errno != EINTR) return result;
    bool woken = result < 0 || watched[count].revents != 0;
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
      fds[i].revents = watched[i].revents;
      if (fds[i].revents != 0) ++ready;
    }
    if (ready > 0 || result == 0) return ready;
    if (woken && RedrawForWait() && shown != nullptr) shown->Say();
  }
}

// The same, saying the notice once the wait has lasted kStallMilliseconds
// (from started, when the wait began earlier).
int PollWithNotice(pollfd* fds, nfds_t count, long long deadline,
                   const WaitNotice& notice, long long started = -1) {
  long long stall =
      (started < 0 ? NowMilliseconds() : started) + kStallMilliseconds;
  if (notice.wanted() && (deadline == kNoDeadline || stall < deadline)) {
    if (stall > NowMilliseconds()) {
      int result = PollUntil(fds, count, stall);
      if (result != 0) return result;
    }
    notice.Say();
    return PollUntil(fds, count, deadline, &notice);
  }
  return PollUntil(fds, count, deadline);
}

bool SetNonBlocking(int fd, bool on, Reason* why) {
  int flags = fcntl(fd, F_GETFL);
  int wanted = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (flags < 0 || (wanted != flags && fcntl(fd, F_SETFL, wanted) < 0)) {
    SetErrno(why, errno);
    return false;
  }
  return true;
}

// A connected socket to one of the resolver's addresses, or -1. Left
// without blocking: its writes are watched by poll. A wait that has lasted
// since started is said.
int ConnectBy(const addrinfo& address, long long deadline,
              const WaitNotice& notice, long long started, Reason* why) {
  int fd = socket(address.ai_family,
                  address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  address.ai_protocol);
  if (fd < 0) {
    SetErrno(why, errno);
    return -1;
  }
  int error = 0;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    // Once the attempt is over, connect again tells how it went: done
    // (EISCONN) or the error it ended with; interrupted, or still under
    // way, it is waited for again.
    while (error == EINPROGRESS || error == EINTR || error == EALREADY) {
      pollfd ready{fd, POLLOUT, 0};
      int result = PollWithNotice(&ready, 1, deadline, notice, started);
      if (result == 0) {
        error = ETIMEDOUT;
      } else if (result < 0) {
        error = errno;
      } else if (connect(fd, address.ai_addr, address.ai_addrlen) == 0 ||
                 errno == EISCONN) {
        error = 0;
      } else {
        error = errno;
        // Never past the deadline, however often it is interrupted.
        if (error != EINPROGRESS && MillisecondsLeft(deadline) == 0)
          error = ETIMEDOUT;
      }
    }
  }
  if (error == 0) return fd;
  SetErrno(why, error);
  close(fd);
  return -1;
}

int WatchProcess(pid_t process) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
#else
  (void)process;
  return -1;
#endif
}

// isatty's own test, without one more library call to look up at every
// start.
bool IsTerminal(int fd) {
  termios settings{};
  return ioctl(fd, TCGETS, &settings) == 0;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(fd, next, count);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      // A write that takes nothing would be tried for ever.
      SetErrno(why, written < 0 ? errno : EIO);
      return false;
    }
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

Device::~Device() { Release(); }

Device::Device(Device&& other) noexcept {
  *this = static_cast<Device&&>(other);
}

Device& Device::operator=(Device&& other) noexcept {
  if (this == &other) return *this;
  Release();
  kind_ = other.kind_;
  fd_ = other.fd_;
  standard_stream_ = other.standard_stream_;
  polled_ = other.polled_;
  regular_file_ = other.regular_file_;
  command_ = other.command_;
  command_reader_ = other.command_reader_;
  command_watch_ = other.command_watch_;
  command_ended_ = other.command_ended_;
  command_status_ = other.command_status_;
  drain_milliseconds_ = other.drain_milliseconds_;
  gone_ = other.gone_;
  gone_reason_ = other.gone_reason_;
  name_ = other.name_;
  binding_ = other.binding_;
  other.kind_ = Kind::kNone;
  other.fd_ = other.command_reader_ = other.command_watch_ = -1;
  other.standard_stream_ = -1;
  other.command_ = -1;
  return *this;
}

void Device::Release() {
  CloseIfOpen(fd_);
  CloseIfOpen(command_reader_);
  CloseIfOpen(command_watch_);
  if (kind_ == Kind::kCommand && !command_ended_) {
    int status = 0;
    waitpid(command_, &status, WNOHANG);
    CommandEnded(command_);
  }
  kind_ = Kind::kNone;
  standard_stream_ = -1;
  command_ = -1;
  command_ended_ = false;
  command_status_ = 0;
  polled_ = false;
  regular_file_ = false;
  gone_ = false;
  gone_reason_.Clear();
}

void Device::SetLabel(std::string_view name, std::string_view binding) {
  name_ = name;
  binding_ = binding;
}

bool Device::OpenPath(const char* path, PathMode mode, Reason* why) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_APPEND;
  if (mode == PathMode::kAppendOrCreate) flags |= O_CREAT;
  if (mode == PathMode::kCreateOrTruncate) flags |= O_CREAT | O_TRUNC;
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  struct stat info {};
  if (fd < 0) {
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
  bool polled =
      fstatat(fd, "", &info, AT_EMPTY_PATH) == 0 &&
      (S_ISFIFO(info.st_mode) || (S_ISCHR(info.st_mode) && IsTerminal(fd)));
  if (!polled && !SetNonBlocking(fd, false, why)) {
    close(fd);
    return false;
  }
  Release();
  kind_ = Kind::kPath;
  fd_ = fd;
  polled_ = polled;
  regular_file_ = S_ISREG(info.st_mode);
  return true;
}

bool Device::OpenStandardStream(int stream, Reason* why) {
  int fd = fcntl(stream, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (fd < 0) {
    SetErrno(why, errno);
    return false;
  }
  Release();
  // The file description is shared with whoever started us: its flags
  // stay as they are.
  kind_ = Kind::kPath;
  fd_ = fd;
  standard_stream_ = stream;
  struct stat info {};
  regular_file_ =
      fstatat(fd, "", &info, AT_EMPTY_PATH) == 0 && S_ISREG(info.st_mode);
  return true;
}

bool Device::OpenCommand(const char* command, Reason* why) {
  std::string_view text = command;
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    SetText(why, "empty command");
    return false;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    SetErrno(why, errno);
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    SetErrno(why, errno);
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (child == 0) {
    // Here and in the parent, so that the group is there whichever runs
    // first, before any signal can be sent to it.
    setpgid(0, 0);
    // What a shell would give it. Nothing is blocked where a device is
    // opened, so the mask it inherits is empty.
    ResetSignalsForCommand();
    // Its group is not the terminal's foreground job: a read of the
    // terminal (a password prompt) or a write with tostop set would stop
    // it for good, and us waiting for it. Ignored, the read fails with EIO
    // and the write goes through.
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    // The read end becomes descriptor 0, without close-on-exec: by
    // F_DUPFD into the lowest free descriptor once 0 is closed (what dup2
    // does, with one library call fewer to look up at every start), or in
    // place when our own standard input was closed and it is 0 already.
    if (ends[0] == 0 ? fcntl(0, F_SETFD, 0) < 0
                     : close(0) != 0 || fcntl(ends[0], F_DUPFD, 0) != 0)
      _exit(127);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  Release();
  CommandStarted(child);
  kind_ = Kind::kCommand;
  fd_ = ends[1];
  command_ = child;
  command_watch_ = WatchProcess(child);
  // With the read end kept, a command that ends leaves what it did not
  // read in the pipe to be counted; without a watch on the command, a
  // write could then wait for ever, so the pipe is left to break instead.
  if (command_watch_ >= 0)
    command_reader_ = ends[0];
  else
    close(ends[0]);
  polled_ = SetNonBlocking(fd_, true, nullptr);
  return true;
}

bool Device::OpenSocket(std::string_view host_and_port, Reason* why,
                        const Timeouts& timeouts) {
  SocketAddress address;
  if (!ParseSocketAddress(host_and_port, address, why)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int result =
      getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (result != 0) {
    if (result == EAI_SYSTEM)
      SetErrno(why, errno);
    else
      SetText(why, gai_strerror(result));
    return false;
  }
  // Each address in turn gets its share of the time that is left, so that
  // one that never answers (a broken IPv6 route) leaves time for the next.
  long long started = NowMilliseconds();
  long long deadline = started + timeouts.connect_milliseconds;
  WaitNotice notice = Notice(WaitKind::kAnswer);
  long long addresses = 0;
  for (addrinfo* next = found; next != nullptr; next = next->ai_next)
    ++addresses;
  int fd = -1;
  for (addrinfo* next = found; next != nullptr && fd < 0;
       next = next->ai_next, --addresses) {
    long long now = NowMilliseconds();
    long long share = deadline > now ? (deadline - now) / addresses : 0;
    fd = ConnectBy(*next, now + share, notice, started, why);
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  Release();
  kind_ = Kind::kSocket;
  fd_ = fd;
  polled_ = true;
  drain_milliseconds_ = timeouts.drain_milliseconds;
  return true;
}

bool Device::Fail(const Reason& reason, Reason* why) {
  if (why != nullptr) *why = reason;
  return false;
}

bool Device::CommandHasEnded() {
  if (kind_ != Kind::kCommand) return false;
  if (command_ended_) return true;
  if (command_watch_ >= 0) {
    pollfd ended{command_watch_, POLLIN, 0};
    if (PollUntil(&ended, 1, 0) <= 0) return false;
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(command_, &status, WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited != command_) return false;
  CommandEnded(command_);
  command_ended_ = true;
  command_status_ = status;
  return true;
}

std::size_t Device::UnreadByCommand() const {
  int unread = 0;
  if (command_reader_ < 0 || ioctl(command_reader_, FIONREAD, &unread) != 0 ||
      unread < 0)
    return 0;
  return static_cast<std::size_t>(unread);
}

void Device::EndedReason(std::size_t unsent, Reason& reason) const {
  std::size_t lost = unsent + UnreadByCommand();
  if (command_status_ != 0 || lost == 0) {
    reason.SetWaitStatus(command_status_);
    return;
  }
  reason.Set("command ended without taking ");
  reason.AppendNumber(lost);
  reason.Append(lost == 1 ? " byte" : " bytes");
}

bool Device::Ended(Reason* why) {
  if (!CommandHasEnded()) return false;
  if (why != nullptr) EndedReason(0, *why);
  return true;
}

bool Device::PrinterHasGone(Reason& reason) {
  for (;;) {
    pollfd state{fd_, POLLIN | POLLRDHUP, 0};
    int ready = PollUntil(&state, 1, 0);
    if (ready <= 0) return false;  // nothing to say, or nothing known
    // What a printer says back (a status, a banner) is read and dropped;
    // an error, or the end of the stream (its side closed), is what the
    // read gives. read(2), not recv(2): the socket does not block, and a
    // program that reads files has read to look up already.
    if (state.revents & (POLLERR | POLLIN)) {
      std::array<char, 512> discarded;
      ssize_t got = read(fd_, discarded.data(), discarded.size());
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      if (got < 0 && errno == EAGAIN) return false;
      if (got < 0)
        reason.SetErrno(errno);
      else
        reason.Set("the printer closed the connection");
      return true;
    }
    if (state.revents & (POLLHUP | POLLRDHUP)) {
      reason.Set("the printer closed the connection");
      return true;
    }
    return false;
  }
}

ssize_t Device::WriteOnce(const char* bytes, std::size_t count) {
  // A socket too: with SIGPIPE ignored, a printer that has gone is EPIPE.
  if (polled_) return write(fd_, bytes, count);
  WaitNotice notice = Notice(WaitKind::kData);
  notice.Arm();
  ssize_t written = write(fd_, bytes, count);
  int error = errno;
  notice.Disarm();
  errno = error;
  return written;
}

bool Device::WaitUntilWritable(std::size_t unsent, Reason* why) {
  std::array<pollfd, 2> fds{{{fd_, POLLOUT, 0}, {command_watch_, POLLIN, 0}}};
  nfds_t count = command_watch_ >= 0 ? 2 : 1;
  if (PollWithNotice(fds.data(), count, kNoDeadline, Notice(WaitKind::kData)) <
      0) {
    SetErrno(why, errno);
    return false;
  }
  if (count == 2 && (fds[1].revents & POLLIN) != 0 && CommandHasEnded()) {
    gone_ = true;
    EndedReason(unsent, gone_reason_);
    return Fail(gone_reason_, why);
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
  if (CommandHasEnded() ||
      (kind_ == Kind::kSocket && PrinterHasGone(gone_reason_))) {
    if (kind_ == Kind::kCommand) EndedReason(count, gone_reason_);
    gone_ = true;
    return Fail(gone_reason_, why);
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
  // A command that stopped reading has most likely ended: how it ended
  // says more than "Broken pipe".
  if (kind_ == Kind::kCommand && error == EPIPE && CommandHasEnded())
    EndedReason(unsent, reason);
  // A command or a printer that failed a write takes nothing more.
  if (kind_ != Kind::kPath) {
    gone_ = true;
    gone_reason_ = reason;
  }
  return Fail(reason, why);
}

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

}  // namespace

Device::Copied Device::CopyFrom(int in, Reason* why) {
  struct stat info {};
  if (fstatat(in, "", &info, AT_EMPTY_PATH) != 0 || !S_ISREG(info.st_mode))
    return Copied::kNotHere;
  if (!Ready(1, why)) return Copied::kFailed;
  if (regular_file_) return CopyToFile(in, why);
  if (polled_) return SendToStream(in, why);
  return Copied::kNotHere;
}

Device::Copied Device::CopyToFile(int in, Reason* why) {
  // copy_file_range will not write a file open to append, and turning
  // O_APPEND off for the copy would write over what another writer of the
  // same file (a spool file, a log opened with >>) appends meanwhile: such
  // a file is written through the buffer, every write at its end.
  int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return Copied::kNotHere;
  bool any = false;
  WaitNotice notice = Notice(WaitKind::kData);
  for (;;) {
    // By syscall(2): one library call fewer to look up at every start.
    notice.Arm();
    long moved =
        syscall(SYS_copy_file_range, in, nullptr, fd_, nullptr, kCopyChunk, 0);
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

Device::Copied Device::SendToStream(int in, Reason* why) {
  bool any = false;
  for (;;) {
    long moved = syscall(SYS_sendfile, fd_, in, nullptr, kCopyChunk);
    if (moved > 0) {
      any = true;
      continue;
    }
    if (moved == 0) return Copied::kAll;
    int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (!WaitUntilWritable(0, why)) return Copied::kFailed;
      continue;
    }
    if (!any && CannotCopyHere(error)) return Copied::kNotHere;
    WriteFailed(error, 0, why);
    return Copied::kFailed;
  }
}

bool Device::WaitForCommand(Reason& reason) {
  if (command_watch_ >= 0) {
    pollfd ended{command_watch_, POLLIN, 0};
    if (PollWithNotice(&ended, 1, kNoDeadline, Notice(WaitKind::kCommandEnd)) <
        0) {
      reason.SetErrno(errno);
      return false;
    }
  }
  WaitNotice notice = Notice(WaitKind::kCommandEnd);
  if (command_watch_ < 0) notice.Arm();
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(command_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  int error = errno;
  notice.Disarm();
  if (waited < 0) {
    reason.SetErrno(error);
    return false;
  }
  CommandEnded(command_);
  command_ended_ = true;
  command_status_ = status;
  return true;
}

namespace {

// How often the send queue is looked at while it drains: no event tells
// when it has emptied.
constexpr int kQueueLookMilliseconds = 50;

// Bytes of ours the printer has not acknowledged yet (unsent ones too),
// or -1 when the system cannot say.
int UnacknowledgedBytes(int fd) {
  int queued = 0;
  if (ioctl(fd, SIOCOUTQ, &queued) != 0) return -1;
  return queued;
}

// Reads and drops what the printer says; false, and why, on an error (a
// reset). ended is set at the end of its stream (it closed its side).
bool ReadAndDrop(int fd, bool& ended, Reason& reason) {
  std::array<char, 512> discarded;
  ssize_t got = read(fd, discarded.data(), discarded.size());
  if (got == 0) ended = true;
  if (got >= 0 || errno == EINTR || errno == EAGAIN) return true;
  reason.SetErrno(errno);
  return false;
}

}  // namespace

bool Device::DrainSocket(Reason& reason) {
  // Our side is done; reading on until the printer closes its side keeps
  // the last bytes from being thrown away by a reset.
  if (shutdown(fd_, SHUT_WR) != 0) {
    reason.SetErrno(errno);
    return false;
  }
  WaitNotice notice = Notice(WaitKind::kData);
  // Success is every byte acknowledged by the printer: a printer that has
  // stopped reading is waited for, with the notice, for as long as it
  // takes, as a write is.
  long long started = NowMilliseconds();
  bool said = false, ended = false;
  while (UnacknowledgedBytes(fd_) > 0) {
    // Once it has closed its side, poll would say so at once again: the
    // read after each look then tells whether it has reset.
    pollfd state{fd_, POLLIN, 0};
    int ready = PollUntil(&state, ended ? 0 : 1,
                          NowMilliseconds() + kQueueLookMilliseconds,
                          said ? &notice : nullptr);
    if (ready < 0) {
      reason.SetErrno(errno);
      return false;
    }
    if ((ended || ready > 0) && !ReadAndDrop(fd_, ended, reason)) return false;
    if (!said && notice.wanted() &&
        NowMilliseconds() - started >= kStallMilliseconds) {
      notice.Say();
      said = true;
    }
  }
  if (ended) return true;
  // Every byte is the printer's: it has the time of drain_milliseconds_ to
  // close its side.
  long long deadline = NowMilliseconds() + drain_milliseconds_;
  for (;;) {
    pollfd readable{fd_, POLLIN, 0};
    int ready = PollWithNotice(&readable, 1, deadline, notice);
    if (ready == 0) break;  // it keeps its side open: every byte went out
    if (ready < 0) {
      reason.SetErrno(errno);
      return false;
    }
    if (!ReadAndDrop(fd_, ended, reason)) return false;
    if (ended) break;
  }
  // An error that came with the end has been read by now.
  return true;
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
    ok = DrainSocket(reason);
  }
  // A printer may refuse the last bytes only now (EIO); after EINTR the
  // descriptor is closed all the same on Linux.
  if (close(fd_) != 0 && errno != EINTR && ok) {
    reason.SetErrno(errno);
    ok = false;
  }
  fd_ = -1;
  if (kind_ == Kind::kCommand && !gone_) {
    if (!command_ended_ && !WaitForCommand(reason)) {
      ok = false;
    } else if (command_ended_ &&
               (command_status_ != 0 || UnreadByCommand() > 0)) {
      EndedReason(0, reason);
      ok = false;
    }
  } else if (kind_ == Kind::kCommand && !command_ended_) {
    Reason ignored;
    WaitForCommand(ignored);
  }
  Release();
  if (!ok && why != nullptr) *why = reason;
  return ok;
}

}  // namespace device_io
