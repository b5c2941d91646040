/*
 * Plays a printer's raw TCP port for tests on a loopback address, with one background thread
 * serving whatever connects. The constructor opens the listener and, except for kNeverAccept,
 * starts serve(), which accepts a connection and hands it to serve_connection(). The test's thread
 * steers it by setting an atomic flag and then writing to the eventfd wake_, which ends the
 * thread's poll(). News travels back through events_ and received_, both guarded by mutex_ and
 * announced on changed_, where the test's waits sleep until their deadline.
 */
#include "testing/fake_printer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "testing/exec_image.h"

namespace printer_testing {
namespace {

using internal::Clock;

// Small, so that a printer that never reads stalls the sender soon: the
// kernel doubles it, and keeps a floor of its own.
constexpr int kSmallReceiveBuffer = 4096;

// Zeroes the whole address first, so its port is 0 until set_port() is called. The size returned
// is the one bind() and connect() need for that family; any family but AF_INET6 is treated as
// IPv4.
socklen_t loopback(int family, sockaddr_storage& address) {
  address = {};
  if (family == AF_INET6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    return sizeof *in6;
  }
  auto* in = reinterpret_cast<sockaddr_in*>(&address);
  in->sin_family = AF_INET;
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sizeof *in;
}

// Needs ss_family set already, by loopback(), since that decides which structure's port field is
// written.
void set_port(sockaddr_storage& address, int port) {
  auto network_order = htons(static_cast<uint16_t>(port));
  if (address.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = network_order;
  else
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = network_order;
}

int port_of(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET6
                   ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                   : reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

// A listening socket on the loopback address, on port (0: a port of its
// own); its port, or 0.
int listen_on_loopback(int fd, int family, int port, int backlog) {
  sockaddr_storage address;
  socklen_t size = loopback(family, address);
  set_port(address, port);
  // With port 0 the kernel chooses one at bind(), and only getsockname(), which overwrites
  // address, tells which. On failure fd stays open, for the caller to close.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return port_of(address);
}

}  // namespace

FakePrinter::FakePrinter(Behaviour behaviour, const PrinterOptions& options)
    : behaviour_(behaviour), options_(options) {
  listener_ = socket(options.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  if (behaviour == Behaviour::kNeverRead || behaviour == Behaviour::kReadLate) {
    // What the accepted connection inherits.
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &kSmallReceiveBuffer,
               sizeof kSmallReceiveBuffer);
  }
  // A backlog of 0 holds one connection; with that one in it, a SYN is
  // dropped, and the sender's connect waits until it gives up.
  bool never_accept = behaviour == Behaviour::kNeverAccept;
  int port = listen_on_loopback(listener_, options.family, options.port,
                                never_accept ? 0 : 8);
  // Leaving port_ at 0 is what makes ready() false, here and at each early return below.
  if (port == 0) return;
  if (never_accept) {
    filler_ = socket(options.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address;
    socklen_t size = loopback(options.family, address);
    set_port(address, port);
    // SO_SNDTIMEO bounds the connect too.
    timeval limit{static_cast<time_t>(options.deadline_seconds), 0};
    if (filler_ < 0 ||
        setsockopt(filler_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) !=
            0 ||
        connect(filler_, reinterpret_cast<sockaddr*>(&address), size) != 0) {
      ADD_FAILURE() << "cannot fill the backlog: " << strerror(errno);
      return;
    }
    // Full once the kernel has queued it for accept(): a listening
    // socket's TCP_INFO counts its queue in tcpi_unacked.
    auto deadline = internal::deadline_after(options.deadline_seconds);
    // The filler's connect() can return before the listener has queued the finished connection, so
    // the queue is polled each millisecond. Were the printer ready sooner, a test's connect could
    // take the one place.
    for (;;) {
      tcp_info info{};
      socklen_t info_size = sizeof info;
      if (getsockopt(listener_, IPPROTO_TCP, TCP_INFO, &info, &info_size) ==
              0 &&
          info.tcpi_unacked >= 1)
        break;
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the backlog did not fill within "
                      << options.deadline_seconds << " seconds";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // No thread and no eventfd for kNeverAccept: nothing is to be accepted, and wake() does
    // nothing while wake_ is -1.
    port_ = port;
    return;
  }
  // Non-blocking, so that draining it when nobody has written returns at once instead of holding
  // up the thread.
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) return;
  port_ = port;
  // Started last, in the constructor's body: the flags, the mutex and the other members declared
  // after thread_ are initialised by then, and serve() uses them.
  thread_ = std::thread([this] { serve(); });
}

// The flag is set before the wake, so the woken thread finds it. The join comes before the closes
// because serve() polls listener_ and wake_ until it returns.
FakePrinter::~FakePrinter() {
  stopping_ = true;
  wake();
  if (thread_.joinable()) thread_.join();
  for (int fd : {listener_, filler_, wake_}) {
    if (fd >= 0) close(fd);
  }
}

std::string FakePrinter::address() const {
  return (options_.family == AF_INET6 ? "[::1]:" : "127.0.0.1:") + port();
}

// Wakes that come before the thread reads add up in the eventfd's counter and are taken by one
// read. Nothing is lost by that, as the flags, not the count, say what to do.
void FakePrinter::wake() {
  if (wake_ < 0) return;
  uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) {
  }
}

void FakePrinter::note(Event event) {
  {
    // Set under the mutex, so that a waiter cannot test the bit, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(mutex_);
    events_ |= 1u << static_cast<unsigned>(event);
  }
  changed_.notify_all();
}

// The caller holds mutex_; wait_until() does while its predicate runs. Bits are only ever added:
// kHungUp, third in the enum, is 1 << 2 = 4.
bool FakePrinter::happened(Event event) const {
  return (events_ & (1u << static_cast<unsigned>(event))) != 0;
}

bool FakePrinter::wait_until(Event event, const char* what) {
  std::unique_lock lock(mutex_);
  auto deadline = internal::deadline_after(options_.deadline_seconds);
  if (changed_.wait_until(lock, deadline, [&] { return happened(event); }))
    return true;
  ADD_FAILURE() << "the printer on port " << port_ << ": " << what << " within "
                << options_.deadline_seconds << " seconds; it received "
                << received_.size() << " bytes";
  return false;
}

// wait_until() has released the mutex by the time it is locked again here. After a timeout the
// failure is recorded and the bytes so far are still returned.
std::string FakePrinter::received() {
  wait_until(Event::kSenderClosed, "the sender did not close the connection");
  std::lock_guard lock(mutex_);
  return received_;
}

std::string FakePrinter::received_so_far() {
  std::lock_guard lock(mutex_);
  return received_;
}

bool FakePrinter::wait_for_connection() {
  return wait_until(Event::kConnected, "no connection came");
}

bool FakePrinter::wait_for_bytes(std::size_t count) {
  std::unique_lock lock(mutex_);
  auto deadline = internal::deadline_after(options_.deadline_seconds);
  if (changed_.wait_until(lock, deadline,
                          [&] { return received_.size() >= count; }))
    return true;
  ADD_FAILURE() << "the printer on port " << port_ << ": not " << count
                << " bytes within " << options_.deadline_seconds
                << " seconds; it received " << received_.size();
  return false;
}

// Only kHangUp looks at this flag; with another behaviour the wait runs to its deadline and fails.
// A request made before the connection comes is kept in the flag and acted on once there is one.
bool FakePrinter::hang_up() {
  hang_up_now_ = true;
  wake();
  return wait_until(Event::kHungUp, "it did not hang up");
}

bool FakePrinter::reset() {
  reset_now_ = true;
  wake();
  return wait_until(Event::kReset, "it did not reset the connection");
}

void FakePrinter::set_talks_back(std::string bytes) {
  std::lock_guard lock(mutex_);
  options_.talks_back = std::move(bytes);
}

void FakePrinter::start_reading() {
  read_now_ = true;
  wake();
}

// The thread's body. A failed poll() leaves both revents at 0, so the loop simply goes round
// again, as it does when accept4() fails.
void FakePrinter::serve() {
  for (;;) {
    pollfd ready[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    poll(ready, 2, -1);
    if (stopping_) return;
    // Drained, or poll() would return at once from now on. What was asked for stays in its flag
    // for serve_connection().
    if (ready[1].revents & POLLIN) {
      uint64_t count;
      if (read(wake_, &count, sizeof count) < 0) {
      }
    }
    if (ready[0].revents & POLLIN) {
      int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer >= 0) {
        note(Event::kConnected);
        serve_connection(peer);
        if (peer >= 0) close(peer);
        if (!options_.serves_again) return;
      }
    }
  }
}

// Each round looks at the flags first, then polls the connection and the eventfd together, then
// reads at most once. It ends when the sender closes, a read fails, a reset is asked for or the
// printer is stopping.
void FakePrinter::serve_connection(int& peer) {
  bool hung_up = false, sender_closed = false;
  // This connection's bytes alone, whereas received_ goes on growing over all connections.
  std::size_t counted = 0;
  char buffer[4096];
  // Copies the bytes under the lock, since set_talks_back() may change them meanwhile, and sends
  // without holding it. Once hung up, the sending side is shut and nothing more can go out.
  auto talk_back = [&] {
    std::string bytes;
    {
      std::lock_guard lock(mutex_);
      bytes = options_.talks_back;
    }
    if (bytes.empty() || hung_up) return;
    if (send(peer, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) <
        0) {
    }
  };
  talk_back();
  auto busy_until = internal::deadline_after(options_.hold_seconds);
  while (!stopping_ && !sender_closed) {
    bool reads = behaviour_ != Behaviour::kNeverRead || read_now_;
    if ((behaviour_ == Behaviour::kReset ||
         behaviour_ == Behaviour::kNeverRead) &&
        reset_now_) {
      // Lingering for 0 seconds makes close() drop the connection with an RST instead of a FIN.
      linger reset{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(peer);
      // Tells serve(), through the reference, not to close the number again, as another socket may
      // have it by then.
      peer = -1;
      note(Event::kReset);
      return;
    }
    std::size_t after = options_.hang_up_after;
    if (behaviour_ == Behaviour::kHangUp && !hung_up &&
        (hang_up_now_ || (after > 0 && counted >= after))) {
      shutdown(peer, SHUT_WR);
      hung_up = true;
      note(Event::kHungUp);
    }
    // One that never reads waits for nothing but being told; one that is
    // busy, for the end of its other job too.
    bool busy = behaviour_ == Behaviour::kReadLate && Clock::now() < busy_until;
    // poll() ignores an entry whose descriptor is -1, so a printer that is not reading still hears
    // the eventfd. While busy the timeout ends with the hold, and the next round starts reading.
    pollfd ready[2] = {{reads && !busy ? peer : -1, POLLIN, 0},
                       {wake_, POLLIN, 0}};
    poll(ready, 2, busy ? internal::milliseconds_until(busy_until) : -1);
    if (ready[1].revents & POLLIN) {
      uint64_t count;
      if (read(wake_, &count, sizeof count) < 0) {
      }
      // Back to the top, so that a flag just set is acted on before anything more is read.
      continue;
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    std::size_t want = sizeof buffer;
    // Never reads past the limit: with hang_up_after 4 and "abcdefgh" waiting, want is 4, "abcd"
    // is kept, and the next round hangs up. The subtraction cannot wrap, because counted >= after
    // has already set hung_up above.
    if (behaviour_ == Behaviour::kHangUp && after > 0 && !hung_up)
      want = std::min(want, after - counted);
    ssize_t got = read(peer, buffer, want);
    if (got > 0) {
      if (hung_up) continue;  // what it no longer takes
      counted += static_cast<std::size_t>(got);
      {
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(got));
      }
      changed_.notify_all();
      talk_back();
    } else if (got == 0 || errno != EINTR) {
      // What a printer says at the end of a job, before it closes.
      if (got == 0) talk_back();
      sender_closed = true;
      note(Event::kSenderClosed);
    }
  }
  // serve() closes the connection only after this returns, so waiting here keeps the printer's
  // side open. A wake that is not a stop is drained and the wait resumes with the time left.
  if (sender_closed && behaviour_ == Behaviour::kReadAllStayOpen) {
    auto deadline = internal::deadline_after(options_.hold_seconds);
    while (!stopping_ && Clock::now() < deadline) {
      pollfd ready{wake_, POLLIN, 0};
      poll(&ready, 1, internal::milliseconds_until(deadline));
      uint64_t count;
      if (read(wake_, &count, sizeof count) < 0) {
      }
    }
  }
}

// Listens on a port the kernel picks, then closes it at once, so that connects to it are refused.
// "0" when no socket could be had.
std::string unused_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = fd < 0 ? 0 : listen_on_loopback(fd, AF_INET, 0, 1);
  if (fd >= 0) close(fd);
  return std::to_string(port);
}

}  // namespace printer_testing
