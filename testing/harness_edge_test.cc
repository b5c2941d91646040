// The harness's means of seeing faults at the edge: how a program ended
// (by a signal, or by an exit that only looks like one), and fake printers
// that talk back or are busy at first.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "testing/fake_printer.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"

namespace printer_testing {
namespace {

Program shell(const std::string& script) {
  return {.binary = "/bin/sh", .arguments = {"-c", script}};
}

TEST(HarnessEdgeTest, DeathBySignalIsToldFromAnExitThatSaysSo) {
  RunResult killed = run_program(shell("kill -TERM $$"));
  EXPECT_EQ(killed.status, 128 + SIGTERM);
  EXPECT_EQ(killed.signal, SIGTERM);
  RunResult exited = run_program(shell("exit 143"));
  EXPECT_EQ(exited.status, 143);
  EXPECT_EQ(exited.signal, 0);
  for (PtyStart start : {PtyStart::kAsJob, PtyStart::kAsSessionLeader}) {
    PtySession by_signal(shell("kill -USR1 $$"), start);
    EXPECT_EQ(by_signal.wait_for_end(), 128 + SIGUSR1);
    EXPECT_EQ(by_signal.end_signal(), SIGUSR1);
    PtySession by_exit(shell("exit 138"), start);
    EXPECT_EQ(by_exit.wait_for_end(), 138);
    EXPECT_EQ(by_exit.end_signal(), 0);
  }
}

// A blocking socket connected to the printer on 127.0.0.1, with a limit
// on each call; -1 when it could not connect.
int connect_to(const FakePrinter& printer) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(printer.port())));
  timeval limit{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until size bytes came, or the end, or the limit.
std::string receive(int fd, std::size_t size) {
  std::string text;
  char buffer[256];
  while (text.size() < size) {
    ssize_t got =
        recv(fd, buffer, std::min(sizeof buffer, size - text.size()), 0);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(HarnessEdgeTest, PrinterThatTalksBackSaysItsWordsAndReadsOn) {
  const std::string words = "@PJL STATUS\r\n";
  FakePrinter printer(PrinterBehaviour::kReadAll, {.talks_back = words});
  ASSERT_TRUE(printer.ready());
  int fd = connect_to(printer);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(receive(fd, words.size()), words);  // its banner
  ASSERT_EQ(send(fd, "job", 3, MSG_NOSIGNAL), 3);
  EXPECT_EQ(receive(fd, words.size()), words);  // after it read
  shutdown(fd, SHUT_WR);
  EXPECT_EQ(receive(fd, 1000), words);  // at the end, then it closes
  EXPECT_EQ(printer.received(), "job");
  close(fd);
}

TEST(HarnessEdgeTest, PrinterThatServesAgainAnswersEachConnectionAsToldNow) {
  FakePrinter printer(PrinterBehaviour::kReadAll,
                      {.talks_back = "first\f", .serves_again = true});
  ASSERT_TRUE(printer.ready());
  for (const std::string words : {"first\f", "second\f"}) {
    SCOPED_TRACE(words);
    printer.set_talks_back(words);
    int fd = connect_to(printer);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(receive(fd, words.size()), words);
    ASSERT_EQ(send(fd, "ask", 3, MSG_NOSIGNAL), 3);
    EXPECT_EQ(receive(fd, words.size()), words);
    shutdown(fd, SHUT_WR);
    EXPECT_EQ(receive(fd, 1000), words);  // it closed, to take the next
    close(fd);
  }
  // Each connection's bytes, one after the other.
  EXPECT_EQ(printer.received(), "askask");
}

TEST(HarnessEdgeTest, BusyPrinterTakesNothingAtFirstThenEverything) {
  FakePrinter printer(PrinterBehaviour::kReadLate, {.hold_seconds = 3});
  ASSERT_TRUE(printer.ready());
  int fd = connect_to(printer);
  ASSERT_GE(fd, 0);
  // The buffers fill, and the sender is held, while it is busy.
  std::string job(16 << 20, 'j');
  std::size_t sent = 0;
  for (;;) {
    ssize_t n = send(fd, job.data() + sent, job.size() - sent,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
  EXPECT_LT(sent, job.size());
  // Held by the buffers alone: it has read nothing of it yet.
  EXPECT_EQ(printer.received_so_far().size(), 0u);
  while (sent < job.size()) {
    ssize_t n = send(fd, job.data() + sent, job.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(sent, job.size());
  shutdown(fd, SHUT_WR);
  EXPECT_EQ(printer.received().size(), job.size());
  close(fd);
}

}  // namespace
}  // namespace printer_testing
