#include "device_io/device.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>

namespace device_io {
namespace {

// Writes with write(2), or with send(2) on a socket so that a printer that
// has gone raises no SIGPIPE.
bool WriteLoop(int fd, const void* bytes, std::size_t count, bool socket,
               Reason* why) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written =
        socket ? send(fd, next, count, MSG_NOSIGNAL) : write(fd, next, count);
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

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int MillisecondsLeft(long long deadline) {
  long long left = deadline - NowMilliseconds();
  return left < 0 ? 0 : static_cast<int>(left);
}

// poll(2) for events until the deadline: 1 ready, 0 timed out, -1 error.
int PollUntil(int fd, short events, long long deadline) {
  for (;;) {
    pollfd ready{fd, events, 0};
    int result = poll(&ready, 1, MillisecondsLeft(deadline));
    if (result >= 0 || errno != EINTR) return result > 0 ? 1 : result;
  }
}

bool SetBlocking(int fd, Reason* why) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    SetErrno(why, errno);
    return false;
  }
  return true;
}

bool IsFifo(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}

// A connected socket to one of the resolver's addresses, or -1.
int ConnectBy(const addrinfo& address, long long deadline, Reason* why) {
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
    if (error == EINPROGRESS || error == EINTR) {
      int ready = PollUntil(fd, POLLOUT, deadline);
      socklen_t size = sizeof error;
      if (ready == 0)
        error = ETIMEDOUT;
      else if (ready < 0)
        error = errno;
      else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    }
  }
  if (error == 0 && SetBlocking(fd, why)) return fd;
  if (error != 0) SetErrno(why, error);
  close(fd);
  return -1;
}

template <std::size_t N>
bool CopyText(std::string_view text, std::array<char, N>& into) {
  if (text.size() >= N) return false;
  for (std::size_t i = 0; i < text.size(); ++i) into[i] = text[i];
  into[text.size()] = '\0';
  return true;
}

}  // namespace

bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why) {
  return WriteLoop(fd, bytes, count, false, why);
}

bool ParseSocketAddress(std::string_view text, SocketAddress& address) {
  if (text.ends_with('/')) text.remove_suffix(1);
  address.port = kDefaultSocketPort;
  std::string_view rest;
  if (text.starts_with('[')) {
    std::size_t end = text.find(']');
    if (end == std::string_view::npos) return false;
    address.host = {text.data() + 1, end - 1};
    rest = {text.data() + end + 1, text.size() - end - 1};
    if (!rest.empty() && !rest.starts_with(':')) return false;
  } else if (std::size_t colon = text.find(':');
             colon != std::string_view::npos &&
             text.find(':', colon + 1) == std::string_view::npos) {
    address.host = {text.data(), colon};
    rest = {text.data() + colon, text.size() - colon};
  } else {
    address.host = text;  // a name, or an IPv6 address without a port
  }
  if (rest.size() > 1) address.port = {rest.data() + 1, rest.size() - 1};
  return !address.host.empty();
}

bool Device::OpenPath(const char* path, PathMode mode, Reason* why) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case PathMode::kAppend:
      flags |= O_APPEND;
      break;
    case PathMode::kAppendOrCreate:
      flags |= O_APPEND | O_CREAT;
      break;
    case PathMode::kCreateOrTruncate:
      flags |= O_CREAT | O_TRUNC;
      break;
  }
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    if (why != nullptr)
      why->SetErrno(error, error == ENXIO && IsFifo(path)
                               ? "no reader on the FIFO"
                               : std::string_view());
    return false;
  }
  if (!SetBlocking(fd, why)) {
    close(fd);
    return false;
  }
  kind_ = Kind::kPath;
  fd_ = fd;
  return true;
}

bool Device::OpenStandardOutput(Reason* why) {
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (fd < 0) {
    SetErrno(why, errno);
    return false;
  }
  kind_ = Kind::kPath;
  fd_ = fd;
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
    setpgid(0, 0);
    // What a shell would give it: SIGPIPE of its own. Nothing is blocked
    // where a device is opened, so the mask it inherits is empty.
    signal(SIGPIPE, SIG_DFL);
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
  // Here too, so that the group is there before any signal can be sent.
  setpgid(child, child);
  close(ends[0]);
  kind_ = Kind::kCommand;
  fd_ = ends[1];
  command_ = child;
  command_ended_ = false;
  command_status_ = 0;
  return true;
}

bool Device::OpenSocket(std::string_view host_and_port, Reason* why,
                        const Timeouts& timeouts) {
  SocketAddress address;
  if (!ParseSocketAddress(host_and_port, address)) {
    SetText(why, "no printer host given");
    return false;
  }
  std::array<char, 256> host{};
  std::array<char, 32> port{};
  if (!CopyText(address.host, host) || !CopyText(address.port, port)) {
    SetErrno(why, ENAMETOOLONG);
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int result = getaddrinfo(host.data(), port.data(), &hints, &found);
  if (result != 0) {
    if (result == EAI_SYSTEM)
      SetErrno(why, errno);
    else
      SetText(why, gai_strerror(result));
    return false;
  }
  // Each address in turn gets its share of the time that is left, so that
  // one that never answers (a broken IPv6 route) leaves time for the next.
  long long deadline = NowMilliseconds() + timeouts.connect_milliseconds;
  int addresses = 0;
  for (addrinfo* next = found; next != nullptr; next = next->ai_next)
    ++addresses;
  int fd = -1;
  for (addrinfo* next = found; next != nullptr && fd < 0;
       next = next->ai_next, --addresses) {
    long long now = NowMilliseconds();
    long long share = (deadline - now) / addresses;
    fd = ConnectBy(*next, now + share, why);
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  kind_ = Kind::kSocket;
  fd_ = fd;
  drain_milliseconds_ = timeouts.drain_milliseconds;
  return true;
}

bool Device::Write(const void* bytes, std::size_t count, Reason* why) {
  if (!is_open()) {
    SetErrno(why, EBADF);
    return false;
  }
  if (WriteLoop(fd_, bytes, count, kind_ == Kind::kSocket, why)) return true;
  // A command that stopped reading has most likely ended: how it ended
  // says more than "Broken pipe".
  if (kind_ == Kind::kCommand && why != nullptr && why->error() == EPIPE)
    Ended(why);
  return false;
}

bool Device::Ended(Reason* why) {
  if (kind_ != Kind::kCommand) return false;
  if (!command_ended_) {
    int status = 0;
    if (waitpid(command_, &status, WNOHANG) != command_) return false;
    command_ended_ = true;
    command_status_ = status;
  }
  if (why != nullptr) why->SetWaitStatus(command_status_);
  return true;
}

bool Device::Close(Reason* why) {
  if (!is_open()) return true;
  bool ok = true;
  if (kind_ == Kind::kSocket) {
    // Our side is done; reading on until the printer closes its side
    // keeps the last bytes from being thrown away by a reset.
    if (shutdown(fd_, SHUT_WR) != 0) {
      SetErrno(why, errno);
      ok = false;
    }
    long long deadline = NowMilliseconds() + drain_milliseconds_;
    std::array<char, 512> discarded;
    while (ok && PollUntil(fd_, POLLIN, deadline) > 0) {
      ssize_t got = read(fd_, discarded.data(), discarded.size());
      if (got == 0) break;
      if (got < 0 && errno != EINTR) {
        SetErrno(why, errno);
        ok = false;
      }
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (ok && getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
        error != 0) {
      SetErrno(why, error);
      ok = false;
    }
  }
  // A printer may refuse the last bytes only now (EIO); after EINTR the
  // descriptor is closed all the same on Linux.
  if (close(fd_) != 0 && errno != EINTR && ok) {
    SetErrno(why, errno);
    ok = false;
  }
  fd_ = -1;
  if (kind_ == Kind::kCommand) {
    if (!command_ended_) {
      int status = 0;
      pid_t waited;
      do {
        waited = waitpid(command_, &status, 0);
      } while (waited < 0 && errno == EINTR);
      if (waited < 0) {
        SetErrno(why, errno);
        ok = false;
      }
      command_status_ = status;
    }
    if (command_status_ != 0) {
      if (why != nullptr) why->SetWaitStatus(command_status_);
      ok = false;
    }
  }
  kind_ = Kind::kNone;
  command_ = -1;
  command_ended_ = false;
  command_status_ = 0;
  return ok;
}

}  // namespace device_io
