/*
 * Checks the print server and the helpers that its tests lean on, the helpers first and without a
 * server. The server tests start real servers on loopback and look at them from outside: through a
 * TCP connection, /proc, signals to the process group and the client programs. They take process
 * ids, host and folder while a server runs, since what is checked after its end must be compared
 * with those. Where no server can be had, the fixture skips its tests. The last test runs whole in
 * a forked child that has given up root, and hands its outcome back as text.
 */
#include "testing/print_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>

#include "testing/exec_image.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace printer_testing {
namespace {

// Only the port of host is used, the digits after its last colon; the address is always loopback.
// A completed connect is enough, nothing is sent.
bool accepts(const std::string& host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(
      static_cast<std::uint16_t>(std::stoi(host.substr(host.rfind(':') + 1))));
  bool connected =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// The real user id of a process, from /proc; -1 when there is none.
long process_uid(pid_t pid) {
  std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  // The text searched for is 6 characters long, so at + 6 is the first digit. The line holds
  // several ids, the real one first, and stol stops at the tab after it.
  std::size_t at = status.find("\nUid:\t");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

TEST(PrintServerHelpersTest, BytesToPrintHoldEveryValueAndNoPieceTwice) {
  std::string bytes = bytes_to_print(300 * 1024);
  ASSERT_EQ(bytes.size(), 300u * 1024);
  // The first 256 bytes are the values 0 to 255 in order, so the offset is also the expected
  // value.
  for (int value = 0; value < 256; ++value)
    EXPECT_EQ(
        static_cast<unsigned char>(bytes[static_cast<std::size_t>(value)]),
        value);
  for (const std::string& run :
       {std::string("\r\n"), std::string(2, '\0'), std::string("\x1b\x1b")})
    EXPECT_NE(bytes.find(run), std::string::npos) << internal::printable(run);
  // A piece lost, doubled or moved by a buffer of any size would show.
  std::set<std::string> pieces;
  // Takes 32 bytes at every 512th offset, 600 pieces in 300 KiB; insert gives false in second for
  // a piece seen before.
  for (std::size_t at = 0; at + 32 <= bytes.size(); at += 512)
    EXPECT_TRUE(pieces.insert(bytes.substr(at, 32)).second) << at;
  // A shorter text is the beginning of a longer one, and the second argument changes the bytes.
  EXPECT_EQ(bytes_to_print(4096), bytes.substr(0, 4096));
  EXPECT_NE(bytes_to_print(4096, 2), bytes.substr(0, 4096));
  EXPECT_EQ(bytes_to_print(0), "");
}

TEST(PrintServerHelpersTest, SameBytesSaysWhereTheyFirstDiffer) {
  struct Case {
    std::string expected, actual;
    std::string message;  // empty: the same
  } cases[] = {
      {"abc", "abc", ""},
      {"", "", ""},
      {"abcdef", "abXdef",
       "expected 6 bytes, got 6; they differ first at offset 2.\n"
       "  expected from offset 0: \"abcdef\"\n"
       "  got from offset 0:      \"abXdef\""},
      {"abc", "ab", "expected 3 bytes, got 2; they differ first at offset 2."},
      {"ab", "abab", "expected 2 bytes, got 4; they differ first at offset 2."},
      {std::string(40, 'x') + "\x1b", std::string(40, 'x') + "\r",
       "  expected from offset 24: \"xxxxxxxxxxxxxxxx\\x1b\"\n"
       "  got from offset 24:      \"xxxxxxxxxxxxxxxx\\r\""},
  };
  for (const Case& c : cases) {
    ::testing::AssertionResult same = same_bytes(c.expected, c.actual);
    EXPECT_EQ(static_cast<bool>(same), c.message.empty()) << c.actual;
    // A part of the message will do. The empty message of equal texts is found in anything, so for
    // them the check above decides.
    EXPECT_NE(std::string(same.message()).find(c.message), std::string::npos)
        << same.message();
  }
}

TEST(PrintServerHelpersTest, ShellWordIsOneWordWhateverItHolds) {
  for (std::string text : {"plain", "two words", "it's", "'", "$HOME `id`",
                           "back\\slash", "new\nline", "*", ""}) {
    // Were the word split, printf would use its format again: two words would come out as
    // [two][words].
    RunResult shown =
        run_program({.binary = "/bin/sh",
                     .arguments = {"-c", "printf '[%s]' " + shell_word(text)}});
    EXPECT_EQ(shown.out, "[" + text + "]");
  }
}

class PrivatePrintServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = PrivatePrintServer::unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_F(PrivatePrintServerTest, RunsOnPortsOfItsOwnAndLeavesNothing) {
  std::string folder, host;
  pid_t pid = -1;
  {
    // Two at once, so that a shared port or folder would show, and so that stopping one can be
    // seen to leave the other alone.
    PrivatePrintServer server, beside;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(beside.start());
    EXPECT_NE(server.host(), beside.host());
    EXPECT_NE(server.folder(), beside.folder());
    folder = server.folder();
    host = server.host();
    pid = server.pid();
    EXPECT_TRUE(host.starts_with("127.0.0.1:")) << host;
    EXPECT_TRUE(accepts(host));
    // cupsd runs no job for root.
    EXPECT_EQ(process_uid(pid), geteuid() == 0 ? 65534 : long{geteuid()});
    EXPECT_TRUE(exists(folder + "/log/error_log"));
    RunResult answer = beside.run_client("lpstat", {"-r"});
    EXPECT_EQ(answer.out, "scheduler is running\n");

    EXPECT_TRUE(server.stop());
    EXPECT_FALSE(server.running());
    // The process must be reaped, not only ended: a zombie would still have its entry in /proc,
    // with state Z.
    EXPECT_EQ(process_state(pid), 'X');
    EXPECT_EQ(kill(-pid, 0), -1);  // nothing of its process group is left
    // The errno matters: kill also gives -1 with EPERM, when processes are there but may not be
    // signalled.
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(accepts(host));
    EXPECT_TRUE(server.stop());  // a second stop changes nothing
    EXPECT_TRUE(accepts(beside.host()));
  }  // beside stops here
  // Checked outside the block, as the folder goes with the server object and not with stop().
  EXPECT_FALSE(exists(folder));
}

TEST_F(PrivatePrintServerTest, PrintsForAPlainUserAsThatUser) {
  // Started by a plain user, the server runs as that user; a job from
  // standard input reaches the printer.
  std::string outcome = in_child_process(
      [] {
        // An assertion failing in the child would not reach the parent's results, so each step
        // returns its message instead. The server is local to the body, so its destructor runs on
        // every early return too.
        PrivatePrintServer server;
        ::testing::AssertionResult started = server.start();
        if (!started) return std::string(started.message());
        if (process_uid(server.pid()) != long{geteuid()})
          return std::string("cupsd runs as another user");
        FakePrinter printer(PrinterBehaviour::kReadAll);
        QueueResult queue = server.add_raw_queue("plain", printer.binding());
        if (!queue.added) return queue.message;
        // The shell's printf turns the octal escapes into bytes: a, 0, b, 0x1b, c. That makes
        // five, with a zero byte among them, so the expected string below needs its length given.
        Program printf_bytes{.binary = "/bin/sh",
                             .arguments = {"-c", "printf 'a\\000b\\033c'"}};
        PrivatePrintServer::PipedJob job =
            server.print_piped(printf_bytes, "plain");
        if (job.run.status != 0 || job.producer_status != 0)
          return "lp: " + job.run.out + job.run.err;
        ::testing::AssertionResult same = same_bytes(std::string("a\0b\x1b"
                                                                 "c",
                                                                 5),
                                                     printer.received());
        if (!same) return std::string(same.message());
        ::testing::AssertionResult done =
            server.wait_for_completed_jobs("plain", 1);
        if (!done) return std::string(done.message());
        ::testing::AssertionResult stopped = server.stop();
        return stopped ? std::string("printed")
                       : std::string(stopped.message());
      },
      true);
  EXPECT_EQ(outcome, "printed");
}

}  // namespace
}  // namespace printer_testing
