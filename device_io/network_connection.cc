#include "device_io/network_connection.h"

#include <errno.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>

#include "device_io/socket_address.h"

namespace device_io {
namespace {

// A connected socket to one of the resolver's addresses, or none. A wait
// that has lasted since started is said.
OwnedFd ConnectBy(const addrinfo& address, long long deadline,
                  const WaitNotice& notice, const ScreenWake* wake,
                  long long started, Reason* why) {
  OwnedFd fd(socket(address.ai_family,
                    address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    address.ai_protocol));
  if (!fd.is_open()) {
    SetErrno(why, errno);
    return fd;
  }
  int error = 0;
  if (connect(fd.get(), address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    // Once the attempt is over, connect again tells how it went: done
    // (EISCONN) or the error it ended with; interrupted, or still under
    // way, it is waited for again.
    while (error == EINPROGRESS || error == EINTR || error == EALREADY) {
      pollfd ready{fd.get(), POLLOUT, 0};
      int result = PollWithNotice(&ready, 1, deadline, notice, wake, started);
      if (result == 0) {
        error = ETIMEDOUT;
      } else if (result < 0) {
        error = errno;
      } else if (connect(fd.get(), address.ai_addr, address.ai_addrlen) == 0 ||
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
  if (error != 0) {
    SetErrno(why, error);
    fd.Reset();
  }
  return fd;
}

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

// What the printer has said and we have not read, read and dropped
// without waiting (a close of ours with it unread would reset the
// connection); false, and why, when it has reset it.
bool DropWhatIsThere(int fd, Reason& reason) {
  // Bounded: a printer that talks on and on is not waited out.
  for (int reads = 0; reads < 64; ++reads) {
    std::array<char, 512> discarded;
    ssize_t got = read(fd, discarded.data(), discarded.size());
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    if (got == 0 || errno == EAGAIN) return true;
    reason.SetErrno(errno);
    return false;
  }
  return true;
}

}  // namespace

long long ShareOfTimeLeft(long long now, long long deadline,
                          long long addresses_left) {
  if (deadline <= now || addresses_left <= 0) return 0;
  return (deadline - now) / addresses_left;
}

bool ConnectToPrinter(std::string_view host_and_port, const Timeouts& timeouts,
                      const WaitNotice& notice, const ScreenWake* wake,
                      OwnedFd& socket, Reason* why) {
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
  long long started = NowMilliseconds();
  long long deadline = started + timeouts.connect_milliseconds;
  long long addresses = 0;
  for (addrinfo* next = found; next != nullptr; next = next->ai_next)
    ++addresses;
  OwnedFd fd;
  for (addrinfo* next = found; next != nullptr && !fd.is_open();
       next = next->ai_next, --addresses) {
    long long now = NowMilliseconds();
    fd = ConnectBy(*next, now + ShareOfTimeLeft(now, deadline, addresses),
                   notice, wake, started, why);
  }
  freeaddrinfo(found);
  if (!fd.is_open()) return false;
  socket = static_cast<OwnedFd&&>(fd);
  return true;
}

bool PrinterHasGone(int socket, const ScreenWake* wake, Reason& reason) {
  for (;;) {
    pollfd state{socket, POLLIN | POLLRDHUP, 0};
    int ready = PollUntil(&state, 1, 0, wake);
    if (ready <= 0) return false;  // nothing to say, or nothing known
    // What a printer says back (a status, a banner) is read and dropped;
    // an error, or the end of the stream (its side closed), is what the
    // read gives. read(2), not recv(2): the socket does not block, and a
    // program that reads files has read to look up already.
    if (state.revents & (POLLERR | POLLIN)) {
      std::array<char, 512> discarded;
      ssize_t got = read(socket, discarded.data(), discarded.size());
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

bool DrainToPrinter(int socket, int drain_milliseconds,
                    const WaitNotice& notice, const ScreenWake* wake,
                    Reason& reason) {
  // Our side is done; reading on until the printer closes its side keeps
  // the last bytes from being thrown away by a reset.
  if (shutdown(socket, SHUT_WR) != 0) {
    reason.SetErrno(errno);
    return false;
  }
  // Success is every byte acknowledged by the printer: a printer that has
  // stopped reading is waited for, with the notice, for as long as it
  // takes, as a write is.
  long long started = NowMilliseconds();
  bool said = false, ended = false;
  int unacknowledged = 0;
  while ((unacknowledged = UnacknowledgedBytes(socket)) > 0) {
    // Once it has closed its side, poll would say so at once again: the
    // read after each look then tells whether it has reset.
    pollfd state{socket, POLLIN, 0};
    int ready = PollUntil(&state, ended ? 0 : 1,
                          NowMilliseconds() + kQueueLookMilliseconds, wake,
                          said ? &notice : nullptr);
    if (ready < 0) {
      reason.SetErrno(errno);
      return false;
    }
    if ((ended || ready > 0) && !ReadAndDrop(socket, ended, reason))
      return false;
    if (!said && notice.wanted() &&
        NowMilliseconds() - started >= kStallMilliseconds) {
      notice.Say();
      said = true;
    }
  }
  if (ended) return true;
  // Every byte acknowledged is the printer's, whether it closes its side
  // or keeps it open: nothing more to wait for.
  if (unacknowledged == 0) return DropWhatIsThere(socket, reason);
  // Unable to count them, it has the time of drain_milliseconds to close
  // its side.
  long long deadline = NowMilliseconds() + drain_milliseconds;
  for (;;) {
    pollfd readable{socket, POLLIN, 0};
    int ready = PollWithNotice(&readable, 1, deadline, notice, wake);
    if (ready == 0) break;  // it keeps its side open: every byte went out
    if (ready < 0) {
      reason.SetErrno(errno);
      return false;
    }
    if (!ReadAndDrop(socket, ended, reason)) return false;
    if (ended) break;
  }
  // An error that came with the end has been read by now.
  return true;
}

}  // namespace device_io
