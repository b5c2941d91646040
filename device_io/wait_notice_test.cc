// The notices of waits that last, on devices that really stall: a command
// that does not read, a pipe on the standard output that nobody reads,
// and a command that does not end; with signals arriving all the while.
#include "device_io/wait_notice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "device_io/device.h"
#include "device_io/testing/wait_notice_fixture.h"
#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using namespace device_io::test;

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
  // again for a second command on the same device, then that command's
  // end. The second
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

TEST_F(WaitNoticeTest, APrintServerIsToldOfEachWaitUntilItIsOver) {
  // As a backend tells it: the printer's state, said again for a later
  // wait once the last is over, and over once.
  std::string first = WaitForGo() + "cat > /dev/null";
  std::string second = WaitFor("go-again") + "cat > /dev/null";
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  Start([&] {
    SayWaitsToPrintServer();
    Device device;
    device.SetLabel("lpt1", "|lp");
    bool ok = device.OpenCommand(first.c_str(), nullptr) &&
              device.Write(bytes.data(), bytes.size(), nullptr) &&
              device.Close(nullptr);
    bool over = SayWaitOver();
    return ok && over && !SayWaitOver() &&
           device.OpenCommand(second.c_str(), nullptr) &&
           device.Write(bytes.data(), bytes.size(), nullptr) &&
           device.Close(nullptr) && SayWaitOver();
  });
  const std::string notice =
      "STATE: +offline-report\n"
      "INFO: lpt1: |lp: waiting for the printer to take the data\n";
  const std::string over = "STATE: -offline-report\n";
  ASSERT_TRUE(WaitForError(notice)) << err_text_;
  Go();
  ASSERT_TRUE(WaitForError(notice + over + notice)) << err_text_;
  std::ofstream(Path("go-again")) << "";
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(err_text_, notice + over + notice + over);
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

}  // namespace
}  // namespace device_io
