// The fixture of the wait notices' tests: a child whose standard error
// (and output) is ours to read, and commands that wait for the test.
#ifndef DEVICE_IO_TESTING_WAIT_NOTICE_FIXTURE_H_
#define DEVICE_IO_TESTING_WAIT_NOTICE_FIXTURE_H_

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
#include "device_io/signals.h"
#include "device_io/wait_notice.h"
#include "testing/bytes.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io::test {

using Clock = std::chrono::steady_clock;

inline std::string ReadWhole(const std::string& path) {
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
    ASSERT_FALSE(folder_.path().empty());
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    // A test that ended early leaves no child behind, and no command: its
    // waits end with the folder, which goes after this.
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
      close(err_);
      if (out_ >= 0) close(out_);
    }
  }
  std::string Path(const std::string& name) const { return folder_.path(name); }
  // A command's wait until the file name exists.
  std::string WaitFor(const std::string& name) const {
    return printer_testing::shell_wait_for(Path(name));
  }
  // A command that takes nothing until the file go exists.
  std::string WaitForGo() const { return WaitFor("go"); }
  void Go() { std::ofstream(Path("go")) << ""; }

  // body runs in a child whose standard error (and standard output, when
  // asked) is a pipe of ours, with a program's plan of signals that has
  // the notices' timer; its status is the child's exit status.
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
      StartSignals({.once_a_wait_is_timed = SignalStep::kNoticeTimer});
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

  printer_testing::TemporaryFolder folder_;
  pid_t child_ = -1;
  int err_ = -1, out_ = -1;
  std::string err_text_;
};

}  // namespace device_io::test

#endif  // DEVICE_IO_TESTING_WAIT_NOTICE_FIXTURE_H_
