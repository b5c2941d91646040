// A device that is a network printer: connecting, hanging up, draining.
#include "device_io/network_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "device_io/device.h"
#include "device_io/testing/device_tests.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using namespace device_io::test;
using printer_testing::FakePrinter;
using printer_testing::in_child_process;
using printer_testing::PrinterBehaviour;
using printer_testing::TemporaryFolder;

TEST(DeviceSocketTest, PrinterReceivesExactlyTheBytes) {
  std::string bytes = std::string("\x1b&l0O\x1b(8U") + '\0' + "\r\n\f";
  bytes += std::string(200'000, 'p');
  FakePrinter four(PrinterBehaviour::kReadAll);
  FakePrinter by_name(PrinterBehaviour::kReadAll);  // tried address by address
  FakePrinter six(PrinterBehaviour::kReadAll, {.family = AF_INET6});
  struct Case {
    FakePrinter* printer;
    std::string address;
  } cases[] = {
      {&four, "127.0.0.1:" + four.port()},
      {&by_name, "localhost:" + by_name.port()},
      {&six, "[::1]:" + six.port()},
  };
  for (Case& c : cases) {
    if (!c.printer->ready()) {
      // A machine may have no IPv6, not even on loopback; IPv4 it has.
      if (c.printer == &six) continue;
      ADD_FAILURE() << "no printer for " << c.address;
      continue;
    }
    Device device;
    Reason why;
    ASSERT_TRUE(device.OpenSocket(c.address, &why)) << c.address << why.view();
    EXPECT_TRUE(device.Write(bytes.data(), bytes.size(), &why));
    EXPECT_TRUE(device.Close(&why)) << why.view();
    EXPECT_EQ(c.printer->received(), bytes) << c.address;
  }
}

TEST(DeviceSocketTest, FailuresSayWhy) {
  // A port that was just free: nothing listens there.
  std::string refused_port = printer_testing::unused_port();
  Device device;
  Reason why;
  EXPECT_FALSE(device.OpenSocket("127.0.0.1:" + refused_port, &why));
  EXPECT_EQ(why.view(), "Connection refused");
  EXPECT_FALSE(device.OpenSocket("", &why));
  EXPECT_EQ(why.view(), "no printer host given");

  EXPECT_FALSE(device.OpenSocket("no-such-printer.invalid", &why));
  std::string reason(why.view());
  bool resolver_text = false;
  for (int code : {EAI_NONAME, EAI_AGAIN, EAI_FAIL, EAI_NODATA})
    resolver_text |= reason == gai_strerror(code);
  EXPECT_TRUE(resolver_text) << reason;
}

TEST(DeviceSocketTest, PrinterThatNeverAnswersTimesOut) {
  // Its backlog is full: the SYN is dropped.
  FakePrinter silent(PrinterBehaviour::kNeverAccept);
  ASSERT_TRUE(silent.ready());
  Device device;
  Reason why;
  auto start = Clock::now();
  EXPECT_FALSE(device.OpenSocket("127.0.0.1:" + silent.port(), &why,
                                 {.connect_milliseconds = 300}));
  double seconds = SecondsSince(start);
  EXPECT_EQ(why.view(), "Connection timed out");
  EXPECT_GE(seconds, 0.25);
  EXPECT_LT(seconds, 30.0);  // not the kernel's own minutes of retries
}

TEST(DeviceSocketTest, EachAddressHasItsShareOfTheTimeLeft) {
  struct Case {
    long long now, deadline, addresses_left, share;
  } cases[] = {
      {0, 6000, 2, 3000},    {3000, 6000, 1, 3000}, {0, 6000, 3, 2000},
      {2000, 6000, 2, 2000}, {5999, 6000, 1, 1},    {6000, 6000, 1, 0},
      {7000, 6000, 2, 0},    {0, 6000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShareOfTimeLeft(c.now, c.deadline, c.addresses_left), c.share)
        << c.now << " " << c.deadline << " " << c.addresses_left;
  }
}

TEST(DeviceSocketTest, AddressThatNeverAnswersLeavesTimeForTheNext) {
  // A name with two addresses, the first a printer that never answers (a
  // broken IPv6 route, say): it has its share of the time, half, and the
  // other address, which answers, the rest. How long each share is, the
  // test of the shares says; here, that both are tried in turn, and that
  // the one that answers gets the bytes. No upper bound on the time: a
  // loaded machine may take any time at all.
  constexpr double kConnectSeconds = 6;
  TemporaryFolder folder;
  std::string outcome = in_child_process([&]() -> std::string {
    std::string why_not = NameOnBothFamilies(folder.path("hosts"));
    if (!why_not.empty()) return "skip: " + why_not;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo("printer.test", nullptr, &hints, &found) != 0)
      return "skip: printer.test does not resolve";
    bool both = found->ai_next != nullptr &&
                found->ai_next->ai_family != found->ai_family;
    int first = found->ai_family;
    freeaddrinfo(found);
    if (!both) return "skip: printer.test is not on both families";
    // The silent printer where the resolver sends us first.
    FakePrinter silent(PrinterBehaviour::kNeverAccept, {.family = first});
    if (!silent.ready()) return "skip: no loopback on the first family";
    FakePrinter answering(PrinterBehaviour::kReadAll,
                          {.family = first == AF_INET6 ? AF_INET : AF_INET6,
                           .port = std::stoi(silent.port())});
    if (!answering.ready()) return "skip: no listener on the second family";
    Device device;
    Reason why;
    auto start = Clock::now();
    bool ok = device.OpenSocket(
        "printer.test:" + silent.port(), &why,
        {.connect_milliseconds = static_cast<int>(kConnectSeconds * 1000)});
    double seconds = SecondsSince(start);
    ok = ok && device.Write("abc", 3, &why) && device.Close(&why);
    if (!ok) return "failed: " + std::string(why.view());
    // Half the time went to the silent one first.
    if (seconds < 0.4 * kConnectSeconds)
      return "the silent address was not tried first";
    return "received " + answering.received();
  });
  if (outcome.starts_with("skip: ")) GTEST_SKIP() << outcome;
  EXPECT_EQ(outcome, "received abc");
}

TEST(DeviceSocketTest, FailedConnectionLeavesNoDescriptorOpen) {
  FakePrinter silent(PrinterBehaviour::kNeverAccept);
  ASSERT_TRUE(silent.ready());
  struct Case {
    std::string address;
    int connect_milliseconds;
    std::string reason;
  } cases[] = {
      {"127.0.0.1:" + printer_testing::unused_port(), 10'000,
       "Connection refused"},
      {"127.0.0.1:" + silent.port(), 300, "Connection timed out"},
  };
  for (const Case& c : cases) {
    std::string outcome = in_child_process([&] {
      int before = LowestFreeDescriptor();
      Device device;
      Reason why;
      bool ok = device.OpenSocket(
          c.address, &why, {.connect_milliseconds = c.connect_milliseconds});
      return ReasonOf(ok, why) + (LowestFreeDescriptor() == before
                                      ? ""
                                      : ", and a descriptor left open");
    });
    EXPECT_EQ(outcome, c.reason) << c.address;
  }
}

TEST(DeviceSocketTest, PrinterThatHasGoneFailsEveryWriteForItsFirstReason) {
  // Once the reset is read, the socket reads as closed: a second look
  // would give another reason.
  std::string said = in_child_process([]() -> std::string {
    FakePrinter early(PrinterBehaviour::kReset);
    Device device;
    Reason why;
    if (!early.ready() || !device.OpenSocket(early.address(), &why) ||
        !early.reset())
      return "no connection to reset";
    // The reset has arrived once our end reads as ready.
    pollfd reset{device.fd(), POLLIN, 0};
    if (poll(&reset, 1, 30'000) != 1) return "the reset did not arrive";
    std::string text;
    for (std::string_view bytes : {"abc", "de", "f"}) {
      bool ok = device.Write(bytes.data(), bytes.size(), &why);
      text += ReasonOf(ok, why) + "\n";
    }
    bool ok = device.Close(&why);
    return text + ReasonOf(ok, why) + "\n";
  });
  std::string first = said.substr(0, said.find('\n') + 1);
  EXPECT_NE(first, "ok\n") << said;
  EXPECT_EQ(said, first + first + first + first);
}

TEST(DeviceSocketTest, PrinterThatClosesEarlyIsAFailure) {
  FakePrinter early(PrinterBehaviour::kReset);
  ASSERT_TRUE(early.ready());
  Device device;
  Reason why;
  ASSERT_TRUE(device.OpenSocket(early.address(), &why));
  ASSERT_TRUE(
      early.reset());  // only now, or the connection may be reset already
  // The reset has arrived once our end reads as ready.
  pollfd reset{device.fd(), POLLIN, 0};
  ASSERT_EQ(poll(&reset, 1, 30'000), 1);
  bool ok = device.Write("abc", 3, &why);
  ok = device.Close(ok ? &why : nullptr) && ok;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(why.view() == "Connection reset by peer" ||
              why.view() == "Broken pipe")
      << why.view();
}

TEST(DeviceSocketTest, CloseEndsOnceThePrinterHasAcknowledgedEveryByte) {
  // It takes every byte and keeps its side open for an hour; the close is
  // done at the acknowledgement, not an hour (nor a drain's time) later. A
  // close that waited on would be killed in its child, and say so.
  std::string said = in_child_process([]() -> std::string {
    FakePrinter lingering(PrinterBehaviour::kReadAllStayOpen,
                          {.hold_seconds = 3600, .talks_back = "status"});
    Device device;
    Reason why;
    if (!lingering.ready() ||
        !device.OpenSocket(lingering.address(), &why,
                           {.drain_milliseconds = 3'600'000}) ||
        !device.Write("abc", 3, &why) || !device.Close(&why))
      return "failed: " + std::string(why.view());
    return lingering.received();
  });
  EXPECT_EQ(said, "abc");
}

}  // namespace
}  // namespace device_io
