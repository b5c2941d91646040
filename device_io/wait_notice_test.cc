// The notices of waits that last, on devices that really stall: a command
// that does not read, a pipe on the standard output that nobody reads,
// and a command that does not end; with signals arriving all the while.
#include "device_io/wait_notice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "device_io/device.h"
#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Bytes that differ from one place to the next, so that a piece sent
// twice or left out shows.
class WaitNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wait-notice-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    // A test that ended early leaves no child behind, and no command: its
    // waits end with the folder.
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
      close(err_);
      if (out_ >= 0) close(out_);
    }
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A command's wait until the file name exists.
  std::string WaitFor(const std::string& name) const {
    return printer_testing::shell_wait_for(Path(name));
  }
  // A command that takes nothing until the file go exists.
  std::string WaitForGo() const { return WaitFor("go"); }
  void Go() { std::ofstream(Path("go")) << ""; }

  // body runs in a child whose standard error (and standard output, when
  // asked) is a pipe of ours; its status is the child's exit status.
  void Start(const std::function<bool()>& body, bool capture_output = false) {
    int err[2], out[2] = {-1, -1};
    ASSERT_EQ(pipe(err), 0);
    if (capture_output) {
      ASSERT_EQ(pipe(out), 0);
    }
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      dup2(err[1], STDERR_FILENO);
      if (capture_output) dup2(out[1], STDOUT_FILENO);
      for (int fd : {err[0], err[1], out[0], out[1]}) {
        if (fd > STDERR_FILENO) close(fd);
      }
      _exit(body() ? 0 : 1);
    }
    close(err[1]);
    if (capture_output) close(out[1]);
    err_ = err[0];
    out_ = out[0];
  }
  // Reads the child's standard error until it holds text; false when
  // seconds go by first.
  bool WaitForError(const std::string& text, double seconds = 30) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(seconds));
    while (err_text_.find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd ready{err_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[1024];
      ssize_t got = read(err_, buffer, sizeof buffer);
      if (got <= 0) return false;
      err_text_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  // Appends what fd has to text until its end; false when 30 seconds go
  // by first.
  static bool ReadToEnd(int fd, std::string& text) {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[65536];
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return true;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Everything on the child's standard output, to its end.
  std::string ReadOutput() {
    std::string text;
    EXPECT_TRUE(ReadToEnd(out_, text))
        << "the standard output did not end within 30 seconds";
    return text;
  }
  // The child's exit status, with the rest of its standard error read; a
  // child that has not ended within 30 seconds is killed.
  int Finish() {
    if (!ReadToEnd(err_, err_text_)) {
      ADD_FAILURE() << "the child did not end within 30 seconds: " << err_text_;
      kill(child_, SIGKILL);
    }
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    close(err_);
    if (out_ >= 0) close(out_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string dir_;
  pid_t child_ = -1;
  int err_ = -1, out_ = -1;
  std::string err_text_;
};

TEST_F(WaitNoticeTest,
       PrinterThatStopsTakingIsSaidOnceAndWaitedForWithoutLimit) {
  std::string received = Path("received");
  std::string command = WaitForGo() + "cat > '" + received + "'";
  std::string bytes =
      printer_testing::bytes_to_print(1 << 20);  // far more than a pipe holds
  Start([&] {
    SayWaitsOnStandardError("velmark");
    Device device;
    device.SetLabel("lpt1", "|lp");
    return device.OpenCommand(command.c_str(), nullptr) &&
           device.Write(bytes.data(), bytes.size(), nullptr) &&
           device.Write(bytes.data(), bytes.size(), nullptr) &&
           device.Close(nullptr);
  });
  const std::string notice =
      "velmark: lpt1: |lp: waiting for the printer to take the data\n";
  ASSERT_TRUE(WaitForError(notice)) << err_text_;
  Go();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(err_text_, notice);  // once in the run
  EXPECT_TRUE(printer_testing::same_bytes(bytes + bytes, ReadWhole(received)));
}

TEST_F(WaitNoticeTest, EachKindOfWaitIsSaidOnceInARun) {
  // Three waits in one run that all last: the printer's, the printer's
  // again on a second device, then the second command's end. The second
  // wait for the data is not said again; the wait of another kind is.
  std::string all_read = Path("all-read");
  std::string first = WaitForGo() + "cat > /dev/null";
  std::string second = WaitFor("go-again") + "cat > /dev/null; : > '" +
                       all_read + "'; " + WaitFor("end");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  Start([&] {
    SayWaitsOnStandardError("velmark");
    Device device;
    device.SetLabel("lpt1", "|lp");
    bool ok = device.OpenCommand(first.c_str(), nullptr) &&
              device.Write(bytes.data(), bytes.size(), nullptr) &&
              device.Close(nullptr);
    WriteFully(STDERR_FILENO, "<second>\n", 9, nullptr);
    return ok && device.OpenCommand(second.c_str(), nullptr) &&
           device.Write(bytes.data(), bytes.size(), nullptr) &&
           device.Close(nullptr);
  });
  const std::string notice =
      "velmark: lpt1: |lp: waiting for the printer to take the data\n";
  ASSERT_TRUE(WaitForError(notice)) << err_text_;
  Go();
  ASSERT_TRUE(WaitForError("<second>\n")) << err_text_;
  // The second command takes nothing for longer than it takes a wait to
  // be said.
  EXPECT_FALSE(WaitForError(notice + "<second>\nvelmark",
                            2 * kStallMilliseconds / 1000.0))
      << err_text_;
  std::ofstream(Path("go-again")) << "";
  ASSERT_TRUE(printer_testing::eventually(
      [&] { return printer_testing::exists(all_read); }));
  const std::string command_notice =
      "velmark: lpt1: |lp: waiting for the command to end\n";
  ASSERT_TRUE(WaitForError(command_notice)) << err_text_;
  std::ofstream(Path("end")) << "";
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(err_text_, notice + "<second>\n" + command_notice);
}

TEST_F(WaitNoticeTest, CloseWaitsForThePrinterToAcknowledgeEveryByte) {
  // The job fits in the buffers, so that the writes are done at once, and
  // the printer reads nothing: the close waits, saying so, long past the
  // time a printer is given to close its side, until the printer has
  // taken every byte; a reset in that wait is a failure.
  std::string bytes = printer_testing::bytes_to_print(200 * 1000);
  for (bool resets : {false, true}) {
    err_text_.clear();
    printer_testing::FakePrinter printer(
        printer_testing::PrinterBehaviour::kNeverRead);
    ASSERT_TRUE(printer.ready());
    std::string address = printer.address();
    Start([&] {
      SayWaitsOnStandardError("velmark");
      Device device;
      device.SetLabel("lpt1", "socket://printer");
      Reason why;
      bool ok = device.OpenSocket(address, &why, {.drain_milliseconds = 50}) &&
                device.Write(bytes.data(), bytes.size(), &why) &&
                device.Close(&why);
      if (!ok)
        WriteFully(STDERR_FILENO, why.view().data(), why.view().size(),
                   nullptr);
      return ok;
    });
    const std::string notice =
        "velmark: lpt1: socket://printer: waiting for the printer to take the "
        "data\n";
    ASSERT_TRUE(WaitForError(notice)) << err_text_;
    // Forty times the drain's time has gone by, and the close goes on.
    int status = 0;
    EXPECT_EQ(waitpid(child_, &status, WNOHANG), 0);
    if (resets) {
      ASSERT_TRUE(printer.reset());
      EXPECT_EQ(Finish(), 1);
      EXPECT_EQ(err_text_, notice + "Connection reset by peer");
    } else {
      printer.start_reading();
      EXPECT_EQ(Finish(), 0);
      EXPECT_EQ(err_text_, notice);
      EXPECT_TRUE(printer_testing::same_bytes(bytes, printer.received()));
    }
  }
}

TEST_F(WaitNoticeTest, StallThatPollCannotSeeIsSaidByTheTimer) {
  // The standard output is written as it is, without poll: its file
  // description is shared with whoever started us.
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  Start(
      [&] {
        SayWaitsOnStandardError("velmark");
        Device device;
        device.SetLabel("-", "");
        return device.OpenStandardStream(STDOUT_FILENO, nullptr) &&
               device.Write(bytes.data(), bytes.size(), nullptr) &&
               device.Close(nullptr);
      },
      true);
  ASSERT_TRUE(
      WaitForError("velmark: -: waiting for the printer to take the data\n"))
      << err_text_;
  EXPECT_TRUE(printer_testing::same_bytes(bytes, ReadOutput()));
  EXPECT_EQ(Finish(), 0);
}

TEST_F(WaitNoticeTest, CommandThatDoesNotEndIsSaid) {
  std::string command = "cat > /dev/null; " + WaitForGo();
  Start([&] {
    SayWaitsOnStandardError("fontloom");
    Device device;
    device.SetLabel("PRN", "|lp -d laserjet");
    return device.OpenCommand(command.c_str(), nullptr) &&
           device.Write("x", 1, nullptr) && device.Close(nullptr);
  });
  const std::string notice =
      "fontloom: PRN: |lp -d laserjet: waiting for the command to end\n";
  ASSERT_TRUE(WaitForError(notice)) << err_text_;
  Go();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(err_text_, notice);
}

TEST_F(WaitNoticeTest, ScreenShowsItAtEveryWait) {
  std::string command = WaitForGo() + "cat > /dev/null; " + WaitFor("end");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  Start([&] {
    SayWaitsOnScreen(STDERR_FILENO, "<waiting>", "<answering>");
    Device device;
    device.SetLabel("PRN", "|lp");
    // Between the two waits, a mark: the data's waits come before it,
    // however many a slow machine makes of them, the command's after.
    bool ok = device.OpenCommand(command.c_str(), nullptr) &&
              device.Write(bytes.data(), bytes.size(), nullptr);
    WriteFully(STDERR_FILENO, "<written>", 9, nullptr);
    return ok && device.Close(nullptr);
  });
  ASSERT_TRUE(WaitForError("<waiting>")) << err_text_;
  Go();
  ASSERT_TRUE(WaitForError("<written><waiting>")) << err_text_;
  std::ofstream(Path("end")) << "";
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(err_text_.starts_with("<waiting>")) << err_text_;
  EXPECT_TRUE(err_text_.ends_with("<written><waiting>")) << err_text_;
}

TEST_F(WaitNoticeTest, NothingIsSaidUntilAProgramSaysWhere) {
  std::string command = WaitForGo() + "cat > /dev/null";
  std::string bytes = printer_testing::bytes_to_print(1 << 18);
  Start([&] {
    Device device;
    device.SetLabel("lpt1", "|lp");
    return device.OpenCommand(command.c_str(), nullptr) &&
           device.Write(bytes.data(), bytes.size(), nullptr) &&
           device.Close(nullptr);
  });
  // The pipe is full once the child waits for it in poll; from then on,
  // twice as long as a wait takes to be said goes by with nothing said.
  std::string wait_channel = "/proc/" + std::to_string(child_) + "/wchan";
  ASSERT_TRUE(printer_testing::eventually([&] {
    return printer_testing::read_file(wait_channel).find("poll") !=
           std::string::npos;
  }));
  EXPECT_FALSE(WaitForError("waiting", 2 * kStallMilliseconds / 1000.0))
      << err_text_;
  Go();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(err_text_, "");
}

// Signals all the while: every write, poll and wait goes on through EINTR,
// and a short write goes on with the rest, never the start again.
TEST_F(WaitNoticeTest, SignalsDuringSlowWritesAndWaitsLoseNothing) {
  std::string received = Path("received");
  std::string command =
      "sleep 0.2; dd bs=997 of='" + received + "' 2>/dev/null; sleep 0.3";
  std::string bytes = printer_testing::bytes_to_print(3 << 20);
  Start([&] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART: EINTR
    itimerval often{{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &often, nullptr);
    SayWaitsOnStandardError("velmark");
    Device device;
    device.SetLabel("lpt1", "|dd");
    Reason why;
    bool ok = device.OpenCommand(command.c_str(), &why) &&
              device.Write(bytes.data(), bytes.size(), &why) &&
              device.Close(&why);
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    if (!ok)
      fprintf(stderr, "failed: %.*s\n", int(why.view().size()),
              why.view().data());
    return ok;
  });
  EXPECT_EQ(Finish(), 0) << err_text_;
  EXPECT_EQ(err_text_.find("failed"), std::string::npos) << err_text_;
  std::string got = ReadWhole(received);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(printer_testing::same_bytes(bytes, got));
}

}  // namespace
}  // namespace device_io
