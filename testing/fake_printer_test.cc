/*
 * Checks each behaviour of the fake printer from the other end of a real loopback connection. A
 * test makes a FakePrinter, connects a Sender to it, sends or half-closes, and compares what the
 * sender's socket reports with what the printer says it received. The order matters in most of
 * them: received() waits for the sender's close, so shut_down() comes first. Short deadlines and
 * holds keep the tests that must wait quick.
 */
#include "testing/fake_printer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace printer_testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A sender's socket, connected to the printer; -1 when the connect did not
// complete within seconds.
class Sender {
 public:
  // The socket starts non-blocking so that poll(), not the kernel's own much longer retries,
  // bounds the connect: 0.5 seconds becomes a timeout of 500 milliseconds.
  explicit Sender(const FakePrinter& printer, int family = AF_INET,
                  double seconds = 30) {
    fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_storage address{};
    socklen_t size;
    int port = std::stoi(printer.port());
    if (family == AF_INET6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      in6->sin6_port = htons(static_cast<uint16_t>(port));
      size = sizeof *in6;
    } else {
      auto* in = reinterpret_cast<sockaddr_in*>(&address);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      in->sin_port = htons(static_cast<uint16_t>(port));
      size = sizeof *in;
    }
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 &&
        errno == EINPROGRESS) {
      pollfd ready{fd_, POLLOUT, 0};
      int error = 0;
      socklen_t error_size = sizeof error;
      // A socket whose connect failed becomes ready as well, so SO_ERROR is asked which of the two
      // it was.
      if (poll(&ready, 1, static_cast<int>(seconds * 1000)) != 1 ||
          getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &error_size) != 0 ||
          error != 0)
        connected_ = false;
    }
    // Blocking from here on, but never for ever.
    fcntl(fd_, F_SETFL, 0);
    timeval limit{30, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  ~Sender() { close_all(); }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // send() may take only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
  // turns a closed connection into a false result instead of a SIGPIPE that would end the test
  // program.
  bool send_all(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n =
          ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Closes the sending half only: the printer reads the end, while this side can still read its
  // answer or its FIN.
  void shut_down() { shutdown(fd_, SHUT_WR); }
  // What one read gives: the bytes' count, 0 at the end, -errno.
  long read_once() {
    char buffer[64];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    return got < 0 ? -errno : got;
  }
  // Setting fd_ to -1 lets the destructor call this again without closing a number that may have
  // been reused.
  void close_all() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = true;
};

TEST(FakePrinterTest, ReadsEverythingTheSenderSends) {
  // The length 9 is given because the text holds a NUL, at which the string would otherwise end.
  // With the 300,000 bytes after it the job takes the printer at least 74 reads of 4096.
  std::string bytes =
      std::string("\x1b&l0O\0\r\n\f", 9) + std::string(300'000, 'p');
  for (int family : {AF_INET, AF_INET6}) {
    FakePrinter printer(PrinterBehaviour::kReadAll, {.family = family});
    if (!printer.ready()) {
      // A machine may have no IPv6, not even on loopback; IPv4 it has.
      if (family == AF_INET6) continue;
      FAIL() << "no printer on 127.0.0.1";
    }
    EXPECT_EQ(printer.address(),
              (family == AF_INET ? "127.0.0.1:" : "[::1]:") + printer.port());
    EXPECT_EQ(printer.binding(), "socket://" + printer.address());
    Sender sender(printer, family);
    ASSERT_TRUE(sender.connected());
    EXPECT_TRUE(printer.wait_for_connection());
    ASSERT_TRUE(sender.send_all(bytes));
    sender.shut_down();
    EXPECT_EQ(printer.received(), bytes);
    EXPECT_EQ(sender.read_once(), 0);  // and it closed its side in turn
  }
}

TEST(FakePrinterTest, ReceivedFailsWhenTheSenderNeverCloses) {
  // The sender stays open, so received() is bound to run into this deadline; half a second keeps
  // that short.
  FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 0.5});
  Sender sender(printer);
  ASSERT_TRUE(sender.send_all("abc"));
  std::string received;
  // The macro expects exactly one non-fatal failure containing this text, and keeps it from
  // failing the test itself.
  EXPECT_NONFATAL_FAILURE(received = printer.received(),
                          "the sender did not close the connection within");
  EXPECT_EQ(printer.received_so_far(), "abc");
}

TEST(FakePrinterTest, StayingOpenHoldsItsSideForAWhile) {
  FakePrinter printer(PrinterBehaviour::kReadAllStayOpen,
                      {.hold_seconds = 0.5});
  Sender sender(printer);
  ASSERT_TRUE(sender.send_all("abc"));
  sender.shut_down();
  EXPECT_EQ(printer.received(), "abc");
  auto start = Clock::now();
  EXPECT_EQ(sender.read_once(), 0);
  // The hold starts just before received() can return, so slightly less than 0.5 seconds may be
  // left to measure; 0.4 allows for that.
  EXPECT_GE(seconds_since(start), 0.4);
}

TEST(FakePrinterTest, OneThatNeverReadsStallsTheSender) {
  FakePrinter printer(PrinterBehaviour::kNeverRead);
  Sender sender(printer);
  ASSERT_TRUE(printer.wait_for_connection());
  // Non-blocking again, so that full buffers show as EAGAIN at once rather than after the
  // 30-second send timeout.
  fcntl(sender.fd(), F_SETFL, O_NONBLOCK);
  std::string block(4096, 'b');
  std::size_t sent = 0;
  for (;;) {
    ssize_t n = send(sender.fd(), block.data(), block.size(), MSG_NOSIGNAL);
    if (n < 0) {
      EXPECT_EQ(errno, EAGAIN);
      break;
    }
    sent += static_cast<std::size_t>(n);
    // Ends the loop if the printer is reading after all: 64 MiB is 16,384 blocks.
    ASSERT_LT(sent, 64u << 20) << "the sender never stalled";
  }
  // received() would wait here for a close that the printer, not reading, cannot notice.
  EXPECT_EQ(printer.received_so_far(), "");
}

TEST(FakePrinterTest, OneThatNeverAcceptsLetsTheConnectTimeOut) {
  FakePrinter printer(PrinterBehaviour::kNeverAccept);
  ASSERT_TRUE(printer.ready());
  // The connect is neither accepted nor refused, so it is the half second running out that makes
  // connected() false.
  Sender sender(printer, AF_INET, 0.5);
  EXPECT_FALSE(sender.connected());
}

TEST(FakePrinterTest, HangUpIsAnOrderlyCloseAfterItsBytes) {
  // Told to, or after 4 bytes: the sender reads the end, and may send on.
  struct Case {
    const char* how;
    std::size_t after;
    std::string received;
  } cases[] = {{"when told", 0, "abcdefgh"}, {"after 4 bytes", 4, "abcd"}};
  for (const Case& c : cases) {
    FakePrinter printer(PrinterBehaviour::kHangUp, {.hang_up_after = c.after});
    Sender sender(printer);
    ASSERT_TRUE(sender.send_all("abcdefgh"));
    if (c.after == 0) {
      // All 8 bytes must be in before the hang-up, as the printer discards what it reads
      // afterwards and "abcdefgh" would come back short.
      ASSERT_TRUE(printer.wait_for_bytes(8));
      EXPECT_TRUE(printer.hang_up());
    }
    EXPECT_EQ(sender.read_once(), 0) << c.how;  // its FIN
    // Only the printer's sending side is shut, so it still takes these bytes; they are missing
    // from c.received because it throws them away.
    EXPECT_TRUE(sender.send_all("more")) << c.how;
    sender.shut_down();
    EXPECT_EQ(printer.received(), c.received) << c.how;
  }
}

TEST(FakePrinterTest, ResetIsSeenByTheSender) {
  FakePrinter printer(PrinterBehaviour::kReset);
  Sender sender(printer);
  ASSERT_TRUE(sender.send_all("abc"));
  // Returns once the printer has closed its socket, so the read below meets the reset and not a
  // connection still open.
  ASSERT_TRUE(printer.reset());
  EXPECT_EQ(sender.read_once(), -ECONNRESET);
}

TEST(FakePrinterTest, TheUnusedPortRefuses) {
  std::string port = unused_port();
  // "0" is what unused_port() gives when it found none, and a connect to it would prove nothing.
  ASSERT_NE(port, "0");
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
  EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
  EXPECT_EQ(errno, ECONNREFUSED);
  close(fd);
}

}  // namespace
}  // namespace printer_testing
