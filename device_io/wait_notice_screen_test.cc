// The notices on a screen, before a program says where they go, and with
// signals arriving all the while.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "device_io/device.h"
#include "device_io/testing/wait_notice_fixture.h"
#include "device_io/wait_notice.h"
#include "testing/bytes.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using namespace device_io::test;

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
