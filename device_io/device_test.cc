#include "device_io/device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using printer_testing::eventually;
using printer_testing::FakePrinter;
using printer_testing::in_child_process;
using printer_testing::PrinterBehaviour;
using printer_testing::read_file;
using printer_testing::shell_wait_for;
using printer_testing::TemporaryFolder;
using Clock = std::chrono::steady_clock;

// As in both programs: a command that has gone is a failed write, not the
// end of the process.
const auto kSigpipeIgnored = signal(SIGPIPE, SIG_IGN);

std::string ReasonOf(bool ok, const Reason& why) {
  return ok ? "ok" : std::string(why.view());
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The lowest descriptor free now: the one the next open would get.
int LowestFreeDescriptor() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

// For the rest of this process, in a mount namespace of its own, the name
// printer.test on both loopback addresses, by a hosts file of its own:
// empty once it is, or else why it cannot be.
std::string NameOnBothFamilies(const std::string& hosts) {
  if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return std::string("no mount namespace: ") + strerror(errno);
  // Private before anything is mounted: the machine's own hosts file is
  // never touched.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("no private mounts: ") + strerror(errno);
  if (!printer_testing::write_file(
          hosts, "127.0.0.1 printer.test\n::1 printer.test\n") ||
      mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
    return std::string("no hosts file of our own: ") + strerror(errno);
  return "";
}

TEST(DevicePathTest, ModesAppendCreateOrTruncate) {
  TemporaryFolder folder;
  std::string existing = folder.path("existing"), fresh = folder.path("new");
  { std::ofstream(existing) << "old|"; }
  struct Case {
    std::string path;
    PathMode mode;
    std::string after;  // what the file holds after writing "new"
  } cases[] = {
      {existing, PathMode::kAppend, "old|new"},
      {existing, PathMode::kAppendOrCreate, "old|newnew"},
      {fresh, PathMode::kAppendOrCreate, "new"},
      {existing, PathMode::kCreateOrTruncate, "new"},
  };
  for (const Case& c : cases) {
    Device device;
    Reason why;
    ASSERT_TRUE(device.OpenPath(c.path.c_str(), c.mode, &why)) << why.view();
    EXPECT_GT(device.fd(), STDERR_FILENO);
    EXPECT_TRUE(device.Write("new", 3, &why));
    EXPECT_TRUE(device.Close(&why));
    EXPECT_EQ(read_file(c.path), c.after);
  }
  Device device;
  Reason why;
  std::string missing = folder.path("missing");
  EXPECT_FALSE(device.OpenPath(missing.c_str(), PathMode::kAppend, &why));
  EXPECT_EQ(why.view(), "No such file or directory");
  EXPECT_EQ(why.error(), ENOENT);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);  // never created
}

TEST(DevicePathTest, FailuresSayWhy) {
  TemporaryFolder folder;
  std::string read_only = folder.path("read-only"), fifo = folder.path("fifo");
  { std::ofstream(read_only) << "kept"; }
  chmod(read_only.c_str(), 0444);
  chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  struct Case {
    std::string path;
    PathMode mode;
    bool as_plain_user;
    std::string expected;
  } cases[] = {
      {folder.path("no/such/folder"), PathMode::kAppendOrCreate, false,
       "No such file or directory"},
      {folder.path(), PathMode::kAppendOrCreate, false, "Is a directory"},
      {read_only, PathMode::kAppendOrCreate, true, "Permission denied"},
      {read_only, PathMode::kCreateOrTruncate, true, "Permission denied"},
      {fifo, PathMode::kAppend, false, "no reader on the FIFO"},
      {fifo, PathMode::kCreateOrTruncate, false, "no reader on the FIFO"},
  };
  for (const Case& c : cases) {
    auto start = Clock::now();
    std::string outcome = in_child_process(
        [&] {
          Device device;
          Reason why;
          bool ok = device.OpenPath(c.path.c_str(), c.mode, &why);
          if (ok) device.Close(nullptr);
          return ReasonOf(ok, why);
        },
        c.as_plain_user);
    EXPECT_EQ(outcome, c.expected) << c.path;
    // A wait would be for ever: a reader that never comes.
    EXPECT_LT(SecondsSince(start), 30.0) << c.path;
  }
  EXPECT_EQ(read_file(read_only), "kept");

  Device full;
  Reason why;
  ASSERT_TRUE(full.OpenPath("/dev/full", PathMode::kAppend, &why));
  EXPECT_FALSE(full.Write("x", 1, &why));
  EXPECT_EQ(why.view(), "No space left on device");
  full.Close(nullptr);
}

TEST(DevicePathTest, FifoWithAReaderTakesLargeWritesWhole) {
  TemporaryFolder folder;
  std::string fifo = folder.path("fifo"), copy = folder.path("copy");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // A slow reader: the writes must block, not fail with EAGAIN.
  std::string command = "sleep 0.3; cat '" + fifo + "' > '" + copy + "'";
  Device reader;
  ASSERT_TRUE(reader.OpenCommand(command.c_str(), nullptr));
  Device device;
  Reason why;
  // Until the reader has opened its end.
  ASSERT_TRUE(eventually([&] {
    return device.OpenPath(fifo.c_str(), PathMode::kAppend, &why);
  })) << why.view();
  std::string bytes(300'000, 'x');
  EXPECT_TRUE(device.Write(bytes.data(), bytes.size(), &why)) << why.view();
  EXPECT_TRUE(device.Close(&why));
  EXPECT_TRUE(reader.Close(&why)) << why.view();
  EXPECT_EQ(read_file(copy).size(), bytes.size());
}

TEST(DeviceCommandTest, CommandReceivesTheBytesAndIsWaitedFor) {
  TemporaryFolder folder;
  std::string received = folder.path("received");
  std::string command = "sleep 0.2; cat > '" + received + "'";
  Device device;
  Reason why;
  ASSERT_TRUE(device.OpenCommand(command.c_str(), &why));
  std::string bytes = "\x18\x1b\t\r\x1b\t" + std::string(5000, 'z') + '\0';
  EXPECT_TRUE(device.Write(bytes.data(), bytes.size(), &why));
  EXPECT_FALSE(device.Ended(&why));
  EXPECT_TRUE(device.Close(&why)) << why.view();
  EXPECT_EQ(read_file(received), bytes);  // complete once Close returns
}

TEST(DeviceCommandTest, HowTheCommandEndedIsTheReason) {
  struct Case {
    const char* command;
    std::string expected;
    // Held until the bytes are in the pipe, so that it ends after the
    // write, not before it.
    bool ends_without_reading = false;
  } cases[] = {
      {"cat >/dev/null; exit 3", "command exited with status 3"},
      {"cat >/dev/null; kill -9 $$", "command killed by signal SIGKILL"},
      {"cat >/dev/null; kill -TERM $$", "command killed by signal SIGTERM"},
      {"cat >/dev/null; kill -WINCH $$; exit 9",
       "command exited with status 9"},
      // One it has no name for is given by its number.
      {"cat >/dev/null; kill -PWR $$",
       "command killed by signal " + std::to_string(SIGPWR)},
      {"cat >/dev/null", "ok"},
      // Gone without reading: what it left in the pipe is counted.
      {"true", "command ended without taking 5 bytes", true},
      {"exit 0", "command ended without taking 5 bytes", true},
  };
  TemporaryFolder folder;
  int held = 0;
  for (const Case& c : cases) {
    std::string go = folder.path("go" + std::to_string(++held));
    std::string command = c.command;
    if (c.ends_without_reading) command = shell_wait_for(go) + command;
    Device device;
    Reason why;
    ASSERT_TRUE(device.OpenCommand(command.c_str(), &why)) << c.command;
    EXPECT_TRUE(device.Write("bytes", 5, &why))
        << c.command << ": " << why.view();
    ASSERT_TRUE(printer_testing::write_file(go, ""));
    bool ok = device.Close(&why);
    EXPECT_EQ(ReasonOf(ok, why), c.expected) << c.command;
  }
  for (const char* blank : {"", " ", " \t "}) {
    Device device;
    Reason why;
    EXPECT_FALSE(device.OpenCommand(blank, &why));
    EXPECT_EQ(why.view(), "empty command");
    EXPECT_FALSE(device.is_open());
  }
}

TEST(DeviceCommandTest, EndedTellsWithoutWaiting) {
  Device running;
  ASSERT_TRUE(running.OpenCommand("cat >/dev/null", nullptr));
  auto start = Clock::now();
  EXPECT_FALSE(running.Ended(nullptr));
  // A wait would be for ever: cat reads until it is closed.
  EXPECT_LT(SecondsSince(start), 30.0);

  Device gone;
  Reason why;
  ASSERT_TRUE(gone.OpenCommand("exit 2", &why));
  ASSERT_TRUE(eventually([&] { return gone.Ended(&why); }));
  EXPECT_EQ(why.view(), "command exited with status 2");
  Reason at_close;
  EXPECT_FALSE(gone.Close(&at_close));
  EXPECT_EQ(at_close.view(), "command exited with status 2");
  EXPECT_TRUE(running.Close(nullptr));

  // A write to a command that has gone says how it ended.
  Device early;
  ASSERT_TRUE(early.OpenCommand("exit 6", &why));
  ASSERT_TRUE(eventually([&] { return early.Ended(nullptr); }));
  EXPECT_FALSE(early.Write("x", 1, &why));
  EXPECT_EQ(why.view(), "command exited with status 6");
  early.Close(nullptr);
}

TEST(DeviceCommandTest, CommandThatHasEndedFailsEveryWriteForItsFirstReason) {
  // Writes of other sizes after the first, and the close, say what the
  // first said: not how many bytes each of them would have been.
  std::string said = in_child_process([]() -> std::string {
    Device device;
    Reason why;
    if (!device.OpenCommand("exit 0", &why))
      return "not started: " + std::string(why.view());
    if (!eventually([&] { return device.Ended(nullptr); }))
      return "the command did not end";
    std::string text;
    for (int size : {5, 1, 3000}) {
      std::string bytes(static_cast<std::size_t>(size), 'x');
      bool ok = device.Write(bytes.data(), bytes.size(), &why);
      text += ReasonOf(ok, why) + "\n";
    }
    bool ok = device.Close(&why);
    return text + ReasonOf(ok, why) + "\n";
  });
  const std::string first = "command ended without taking 5 bytes\n";
  EXPECT_EQ(said, first + first + first + first);
}

TEST(DeviceCommandTest, CommandRunsInAProcessGroupOfItsOwn) {
  TemporaryFolder folder;
  std::string stat = folder.path("stat");
  std::string command = "cat /proc/self/stat > '" + stat + "'";
  Device device;
  ASSERT_TRUE(device.OpenCommand(command.c_str(), nullptr));
  ASSERT_TRUE(device.Close(nullptr));
  long group = printer_testing::parse_process_stat(read_file(stat)).group;
  ASSERT_GT(group, 0);
  EXPECT_NE(group, static_cast<long>(getpgrp()));
}

TEST(DeviceCommandTest, CommandGetsThePipeWhenOurStandardInputIsClosed) {
  TemporaryFolder folder;
  std::string received = folder.path("received");
  std::string command = "cat > '" + received + "'";
  std::string outcome = in_child_process([&] {
    close(STDIN_FILENO);  // the pipe's read end becomes descriptor 0
    Device device;
    Reason why;
    bool ok = device.OpenCommand(command.c_str(), &why) &&
              device.Write("abc", 3, &why) && device.Close(&why);
    return ReasonOf(ok, why);
  });
  EXPECT_EQ(outcome, "ok");
  EXPECT_EQ(read_file(received), "abc");
}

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

TEST(DeviceSocketTest, AddressThatNeverAnswersLeavesTimeForTheNext) {
  // A name with two addresses, the first a printer that never answers (a
  // broken IPv6 route, say): it has its share of the time, half, and the
  // other address, which answers, the rest.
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
    // Half the time went to the silent one; the other took it at once.
    if (seconds < 0.4 * kConnectSeconds)
      return "the silent address was not tried first";
    if (seconds > 0.9 * kConnectSeconds) {
      std::ostringstream late;
      late.precision(2);
      late << "connected only after " << seconds << " of the "
           << kConnectSeconds << " seconds";
      return late.str();
    }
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

TEST(DeviceSocketTest, CloseWaitsOnlySoLongForThePrinterToClose) {
  // It keeps its side open for a minute: a close that waited for it would
  // take that long.
  FakePrinter lingering(PrinterBehaviour::kReadAllStayOpen,
                        {.hold_seconds = 60});
  ASSERT_TRUE(lingering.ready());
  Device device;
  Reason why;
  ASSERT_TRUE(device.OpenSocket(lingering.address(), &why,
                                {.drain_milliseconds = 300}));
  EXPECT_TRUE(device.Write("abc", 3, &why));
  auto start = Clock::now();
  // All bytes went out; the printer only keeps its side open.
  EXPECT_TRUE(device.Close(&why)) << why.view();
  double seconds = SecondsSince(start);
  EXPECT_GE(seconds, 0.25);
  EXPECT_LT(seconds, 30.0);
  EXPECT_EQ(lingering.received(), "abc");
}

}  // namespace
}  // namespace device_io
